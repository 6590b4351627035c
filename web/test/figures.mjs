// The figures of the web build, measured on this machine in headless Chromium:
//   - bytes to download (wasm, js, data, and the page), gzip-compressed as a server would send them;
//   - time from navigation to the first drawn frame of the main menu (median of five loads);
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

let total = 0;
for (const f of readdirSync(root)) {
  const bytes = readFileSync(join(root, f));
  const z = gzipSync(bytes).length;
  total += z;
  if (/\.(wasm|js|data)$/.test(f)) console.log(`download ${f}: ${(bytes.length / MiB).toFixed(2)} MiB, gzip ${(z / MiB).toFixed(2)} MiB`);
}
console.log(`download total (gzip, every file of the page): ${(total / MiB).toFixed(2)} MiB (goal: at most 8 MiB)`);

// The Large form with the most tiles.
const formDir = join(assets, "Prefabs/Forms/Large");
const largest = readdirSync(formDir).map((f) => ({
  n: Number(/Large(\d+)\.json$/.exec(f)?.[1]), tiles: (readFileSync(join(formDir, f), "utf8").match(/Prefabs\/Bone/g) || []).length,
})).filter((f) => f.n).sort((a, b) => b.tiles - a.tiles)[0];

const server = await serve(root);
const chromium = await launch();
try {
  const page = await chromium.browser.newPage();
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    await page.setViewport(PHONE);
    await page.goto(server.url + "index.html?test", { waitUntil: "load" });
    firsts.push(await page.waitForFunction(() => window.twinstackFirstMenuFrame, { timeout: 30000 }).then((h) => h.jsonValue()));
  }
  firsts.sort((a, b) => a - b);
  console.log(`first menu frame after navigation: median ${firsts[2].toFixed(0)} ms (of ${firsts.map((t) => t.toFixed(0)).join(", ")}; goal: under 2000 ms)`);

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
  console.log(`game screen frame, Large${largest.n} (${tiles} tiles) during a shuffle at 390x844x3: mean ${s.meanMs.toFixed(2)} ms, ` +
              `worst ${s.maxMs.toFixed(2)} ms over ${s.frames} frames (goal: under 4 ms)`);
} finally {
  await chromium.close();
  await server.close();
}
