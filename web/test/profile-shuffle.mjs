// A CPU profile of the game screen while Large 1 is shuffled, processor slowed 4x, in headless Chromium:
// the slow frame steps, and by function where the frames spend their time. It wants a build linked
// with function names (emcmake the web folder with -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs).
//   node web/test/profile-shuffle.mjs BUILD_FOLDER [SHUFFLES]
// Env: NOPROF=1 steps only; TOPI=N inclusive times; TOPC=N self-time chains; TOPF=N slowest frames;
// SEQ=1 each frame; FOCUS=regex frames that ran a function; DPR=n pixel ratio; CHROMEARGS="..." switches.
import { resolve } from "node:path";
import { serve, launch, PHONE, landscape, until, state, tapObject, sleep } from "./harness.mjs";
const root = resolve(process.argv[2] || "build/web-prof");
const shuffles = Number(process.argv[3] || 4);
const server = await serve(root);
const chromium = await launch(process.env.CHROMEARGS ? process.env.CHROMEARGS.split(" ") : []);
try {
  const page = await chromium.browser.newPage();
  await page.setViewport(PHONE);
  await page.goto(server.url + "index.html?test", { waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame, { timeout: 30000 });
  await sleep(2000);
  await page.setViewport(landscape(PHONE));
  await sleep(1000);
  await tapObject(page, "Play", 3);
  await until(async () => (await state(page)).scene === "ModeScene", "mode");
  await sleep(1800);
  await tapObject(page, "Large", 3);
  await until(async () => (await state(page)).scene !== "ModeScene", "forms");
  await sleep(1800);
  await tapObject(page, "1", 3);
  await until(async () => (await state(page)).scene === "GameScene", "game");
  await page.setViewport(process.env.DPR ? { ...PHONE, deviceScaleFactor: Number(process.env.DPR) } : PHONE);
  await sleep(3000);
  const cdp = await page.target().createCDPSession();
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 50 });
  const agg = new Map();
  for (let k = 0; k < shuffles; ++k) {
    await page.emulateCPUThrottling(4);
    await page.evaluate(() => window.twinstackFrameStatsReset());
    if (!process.env.NOPROF) await cdp.send("Profiler.start");
    await tapObject(page, "Shuffle", Number(process.env.DPR || 3));
    const n0 = (await page.evaluate(() => window.twinstackFrameStats())).frames;
    await sleep(2000);
    const profile = process.env.NOPROF ? { nodes: [], samples: [], timeDeltas: [], startTime: 0 } : (await cdp.send("Profiler.stop")).profile;
    const s = await page.evaluate(() => window.twinstackFrameStats());
    await page.emulateCPUThrottling(1);
    const steps = s.stepsMs.map((v, i) => `${i}:${v.toFixed(2)}`).filter((_, i) => s.stepsMs[i] > 1.5);
    console.log(`shuffle ${k}: tap sent after frame ${n0}; mean ${s.meanMs.toFixed(2)} worst ${s.maxMs.toFixed(2)} over ${s.frames}; slow: ${steps.join(" ")}`);
    // self time per function, and per "frame" (runs of samples under a node named Frame)
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const parent = new Map();
    for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
    const name = (id) => byId.get(id).callFrame.functionName || "(anon)";
    const underFrame = (id) => { for (let p = id; p; p = parent.get(p)) if (/Frame/.test(name(p)) && /WebMain|Frame\b|\$Frame|_Z.*Frame/.test(name(p))) return true; return false; };
    const frames = []; let cur = null; let t = profile.startTime;
    for (let i = 0; i < profile.samples.length; ++i) {
      const dt = profile.timeDeltas[i] / 1000; t += dt;
      const id = profile.samples[i];
      const inF = underFrame(id);
      if (inF) { if (!cur) { cur = { start: t, ms: 0, fns: new Map(), stack: new Map() }; frames.push(cur); } cur.ms += dt; const f = name(id); cur.fns.set(f, (cur.fns.get(f) || 0) + dt);
        // inclusive: walk parents
        const seen = new Set(); for (let p = id; p; p = parent.get(p)) { const nm = name(p); if (seen.has(nm)) continue; seen.add(nm); cur.stack.set(nm, (cur.stack.get(nm)||0)+dt); }
      } else cur = null;
    }
    const chains = new Map();
    for (let i = 0, t2 = profile.startTime; i < profile.samples.length; ++i) {
      const id = profile.samples[i]; const dt = profile.timeDeltas[i] / 1000;
      if (!underFrame(id)) continue;
      const ch = []; for (let p = id, d = 0; p && d < 4; p = parent.get(p), ++d) ch.push(name(p).replace(/\(.*$/, "").slice(0, 50));
      const key = ch.join(" <- ");
      chains.set(key, (chains.get(key) || 0) + dt);
    }
    const tot = frames.reduce((a, f) => a + f.ms, 0);
    console.log(` all frames sampled ${tot.toFixed(1)} ms; top self chains:`);
    for (const [k, v] of [...chains.entries()].sort((a, b) => b[1] - a[1]).slice(0, Number(process.env.TOPC||40))) console.log(`  ${v.toFixed(2)} ${k}`);
    const incl = new Map();
    for (const f of frames) for (const [k, v] of f.stack) incl.set(k, (incl.get(k) || 0) + v);
    console.log(" inclusive over all frames:");
    for (const [k, v] of [...incl.entries()].sort((a, b) => b[1] - a[1]).slice(0, Number(process.env.TOPI||60))) console.log(`  ${v.toFixed(2)} ${k.replace(/\(.*$/, "").slice(0, 90)}`);
    if (process.env.SEQ) console.log(" seq: " + frames.map((f, i) => `${i}:${f.ms.toFixed(1)}/d${(f.stack.get("ts::Engine::Draw()")||0).toFixed(1)}/s${(f.stack.get("ts::GameScene::runSearch(double)")||0).toFixed(1)}`).join(" "));
    if (process.env.FOCUS) for (const f of frames) if ([...f.stack.keys()].some((k) => new RegExp(process.env.FOCUS).test(k))) {
      const top = [...f.stack.entries()].sort((a, b) => b[1] - a[1]).slice(0, 45).map(([n, v]) => `  ${v.toFixed(2)} ${n.slice(0, 110)}`);
      console.log(` focus frame sampled ${f.ms.toFixed(2)}ms:\n${top.join("\n")}`);
    }
    frames.sort((a, b) => b.ms - a.ms);
    for (const f of frames.slice(0, Number(process.env.TOPF||0))) {
      const top = [...f.stack.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25).map(([n, v]) => `  ${v.toFixed(2)} ${n.slice(0, 110)}`);
      console.log(` frame at ${(f.start - profile.startTime)/1000|0}ms sampled ${f.ms.toFixed(2)}ms inclusive:\n${top.join("\n")}`);
    }
  }
} finally { await chromium.close(); await server.close(); }
