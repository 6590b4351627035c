// The figures of the web build, measured on this machine in headless Chromium, each printed beside
// its goal; the run fails when one is over it:
//   - bytes to download (every file of the folder), gzip-compressed as a server would send them;
//   - time from navigation to the first whole frame of the main menu on a first visit (a fresh
//     browser profile, nothing cached), with the processor slowed four times as a phone's is
//     (median of five loads);
//   - the game screen's frame time (engine step and draw submission, in the page) on the largest
//     form just after a shuffle, when every tile is awake and in flight, at 390x844 and pixel ratio 3.
//   node web/test/figures.mjs build/web
import { readFileSync, readdirSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { join, resolve } from "node:path";
import { serve, launch, PHONE, landscape, until, state, tapObject, sleep } from "./harness.mjs";

const root = resolve(process.argv[2] || "build/web");
const assets = resolve(root, "..", "..", "assets");
const MiB = 1024 * 1024;

const GOALS = { downloadMiB: 4, firstFrameMs: 1500, frameMs: 4 };
const over = [];
function figure(text, value, goal, unit, atMost = false) {
  const ok = atMost ? value <= goal : value < goal;
  console.log(`${text}: ${value.toFixed(unit === "MiB" ? 2 : unit === "ms" && goal < 100 ? 2 : 0)} ${unit} ` +
              `(goal: ${atMost ? "at most" : "under"} ${goal} ${unit})${ok ? "" : "  OVER THE GOAL"}`);
  if (!ok) over.push(text);
}

const files = (dir) => readdirSync(dir, { withFileTypes: true })
  .flatMap((e) => (e.isDirectory() ? files(join(dir, e.name)).map((f) => join(e.name, f)) : [e.name]));
let total = 0, plain = 0;
for (const f of files(root)) {
  const bytes = readFileSync(join(root, f));
  const z = gzipSync(bytes).length;
  total += z;
  plain += bytes.length;
  if (/\.(wasm|js|data)$/.test(f)) console.log(`download ${f}: ${(bytes.length / MiB).toFixed(2)} MiB, gzip ${(z / MiB).toFixed(2)} MiB`);
}
figure(`download total (gzip, every file of the page; ${(plain / MiB).toFixed(2)} MiB plain)`, total / MiB, GOALS.downloadMiB, "MiB", true);

// The Large form with the most tiles.
const formDir = join(assets, "Prefabs/Forms/Large");
const largest = readdirSync(formDir).map((f) => ({
  n: Number(/Large(\d+)\.json$/.exec(f)?.[1]), tiles: (readFileSync(join(formDir, f), "utf8").match(/Prefabs\/Bone/g) || []).length,
})).filter((f) => f.n).sort((a, b) => b.tiles - a.tiles)[0];

const server = await serve(root);
const chromium = await launch();
try {
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const context = await chromium.browser.createBrowserContext();  // a first visit each time
    const fresh = await context.newPage();
    await fresh.emulateCPUThrottling(4);
    await fresh.setViewport(PHONE);
    await fresh.goto(server.url + "index.html?test", { waitUntil: "load" });
    firsts.push(await fresh.waitForFunction(() => window.twinstackFirstMenuFrame, { timeout: 60000 }).then((h) => h.jsonValue()));
    await context.close();
  }
  firsts.sort((a, b) => a - b);
  figure(`first menu frame after navigation, first visit, processor slowed 4x: median of ${firsts.map((t) => t.toFixed(0)).join(", ")}`,
         firsts[2], GOALS.firstFrameMs, "ms");

  const page = await chromium.browser.newPage();
  await page.setViewport(PHONE);
  await page.goto(server.url + "index.html?test", { waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame, { timeout: 30000 });

  // To the largest form through the menus (on the side, where the menus fit), then upright.
  // (Turned only once the menu's entry wave is over: a turn during the wave leaves the
  // thumbnails where the wave put them for the old shape.)
  await sleep(2000);
  const wide = landscape(PHONE);
  await page.setViewport(wide);
  await sleep(1000);
  await tapObject(page, "Play", 3);
  await until(async () => (await state(page)).scene === "ModeScene", "the size screen");
  await sleep(1800);  // the screen's entry wave
  await tapObject(page, "Large", 3);
  await until(async () => (await state(page)).scene !== "ModeScene", "the form list");
  await sleep(1800);  // the screen's entry wave
  await tapObject(page, String(largest.n), 3);
  await until(async () => (await state(page)).scene === "GameScene", "the game screen");
  await page.setViewport(PHONE);
  await sleep(3000);
  await tapObject(page, "Shuffle", 3);
  await sleep(100);
  await page.evaluate(() => window.twinstackFrameStatsReset());
  await sleep(1500);
  const s = await page.evaluate(() => window.twinstackFrameStats());
  const tiles = (await state(page)).objects.filter((o) => o.tag === "Bone").length;
  figure(`game screen frame, Large${largest.n} (${tiles} tiles) during a shuffle at 390x844x3: worst ${s.maxMs.toFixed(2)} ms over ${s.frames} frames, mean`,
         s.meanMs, GOALS.frameMs, "ms");
} finally {
  await chromium.close();
  await server.close();
}
if (over.length) {
  console.error(`web-bench: over the goal: ${over.join("; ")}`);
  process.exit(1);
}
