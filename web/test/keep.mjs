// The unfinished game in the browser, as a phone player leaves it: a pair taken on Small 1 is kept
// in the page's storage at once; the page hidden (another tab in front) and shown again comes back
// under the pause cover; after a reload the form list asks, and "Continue" brings the board back as
// it was left. Screenshots of the paused game and of the question go to build/web-test/keep/.
//   node web/test/keep.mjs build/web
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { serve, launch, PHONE, until, state, settled, find, centre, tapObject } from "./harness.mjs";

const root = resolve(process.argv[2] || "build/web");
const shots = resolve(root, "..", "web-test", "keep");
mkdirSync(shots, { recursive: true });
const dpr = PHONE.deviceScaleFactor;
const bones = (d) => d.objects.filter((o) => o.tag === "Bone" && o.components.Bone);
const inPlay = (d) => bones(d).filter((o) => o.components.Bone.active).length;
// A hinted tile wears the hint's glow, a child object that stands where the tile stands.
const hintedIn = (d) => {
  const glows = d.objects.filter((o) => o.name === "HintGlow" && o.active);
  return bones(d).filter((b) => glows.some((g) => Math.abs(g.position[0] - b.position[0]) < 1e-4 && Math.abs(g.position[1] - b.position[1]) < 1e-4));
};

// The screens' entry motions start after a pause (the title comes in last): a screen is taken as
// ready once its title is in view and nothing has moved for a while.
const titleIn = (d) => { const t = find(d, "Title"); return t && t.screenRect[1] >= 0 && t.screenRect[3] <= d.screen[1]; };
async function firstForm(page) {
  await settled(page, "the main menu", { ready: (d) => d.scene === "MainScene" && find(d, "Play"), frames: 40 });
  await tapObject(page, "Play", dpr);
  await settled(page, "the size screen", { ready: (d) => d.scene === "ModeScene" && titleIn(d) });
  await tapObject(page, "Small", dpr);
  await settled(page, "the form list", { ready: (d) => d.scene === "SmallScene" && titleIn(d) && find(d, "1") });
  await tapObject(page, "1", dpr);
}

const server = await serve(root);
const chromium = await launch();
let failed = false;
try {
  const page = await chromium.browser.newPage();
  await page.setViewport(PHONE);
  await page.goto(server.url + "index.html?test", { waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
  await firstForm(page);
  let d = await settled(page, "the dealt board", { ready: (x) => x.scene === "GameScene" && inPlay(x) > 0 });
  const dealt = inPlay(d);

  // The hint shows a free pair; the player takes it.
  await tapObject(page, "Hint", dpr);
  d = await until(async () => { const x = await state(page); return hintedIn(x).length === 2 ? x : null; }, "the hinted pair");
  for (const t of hintedIn(d)) {
    const p = centre(d, t.screenRect, dpr);
    await page.touchscreen.tap(p.x, p.y);
  }
  d = await until(async () => { const x = await state(page); return inPlay(x) === dealt - 2 ? x : null; }, "the pair taken");
  if (!d.log.some((l) => l.startsWith("Kept the unfinished game of Small1")))
    throw new Error("a pair was taken and the game was not kept: " + JSON.stringify(d.log.slice(-5)));

  // Another tab in front: the game's page is hidden; back in front, it shows the pause cover.
  const other = await chromium.browser.newPage();
  await other.bringToFront();
  await until(() => page.evaluate(() => document.visibilityState === "hidden"), "the game's page hidden");
  await page.bringToFront();
  await other.close();
  d = await settled(page, "the game back in front", { ready: (x) => find(x, "PauseCover") });
  await page.screenshot({ path: join(shots, "1-back-paused.png") });
  const clock = d.objects.find((o) => o.components.GameScene).components.GameScene.time;

  // A reload (the phone closed the page): the same form asks, and Continue brings the board back.
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
  await firstForm(page);
  await settled(page, "the question", { ready: (x) => find(x, "Continue") && find(x, "NewGame") });
  await page.screenshot({ path: join(shots, "2-a-game-is-waiting.png") });
  await tapObject(page, "Continue", dpr);
  d = await settled(page, "the continued board", { ready: (x) => x.scene === "GameScene" && inPlay(x) > 0 && !find(x, "Continue") });
  if (inPlay(d) !== dealt - 2) throw new Error(`continued with ${inPlay(d)} tiles in play, not ${dealt - 2}`);
  // The clock as it stood when the page was hidden (it stood still under the cover since).
  const s = Math.floor(clock), mmss = `${String(Math.floor(s / 60)).padStart(2, "0")}:${String(s % 60).padStart(2, "0")}`;
  const line = `Continuing the unfinished game of Small1 (${dealt - 2} tiles left, ${mmss})`;
  if (!d.log.some((l) => l.startsWith(line))) throw new Error(`no "${line}" in the log: ${JSON.stringify(d.log.slice(-6))}`);
  console.log(`web-test keep: a pair of Small 1 kept at once, the page came back paused, and a reload continued ` +
              `${inPlay(d)} tiles at ${mmss}`);
} catch (e) {
  console.error("web-test keep: " + e.message);
  failed = true;
} finally {
  await chromium.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
