// The browser test of the web build: in headless Chromium, on a phone and on a tablet, load the
// page, tap Play, Small and the first form, play the board to the finish dialog by finger taps
// (pairs of free tiles read from the page's state dump; a pinch zooms on the way), reload, and find
// the record kept; then a damaged store is kept aside for a fresh start. No console error is allowed. Screenshots of every screen, upright and on its side, go to
// build/web-test/<device>/, each taken once the screen's own state holds (the title in, the deal
// landed, the game won and its dialog in) and nothing on it moves any more.
//   node web/test/play.mjs build/web
import { mkdirSync } from "node:fs";
import { join, resolve } from "node:path";
import { serve, launch, PHONE, TABLET, landscape, until, state, find, centre, tapObject, settled, sleep } from "./harness.mjs";

const root = resolve(process.argv[2] || "build/web");
const shots = resolve(root, "..", "web-test");

// Which tiles the player may take: nothing nearer the viewer overlaps it, and its left or its right
// side is open (no tile at the same depth one tile width beside its centre).
function freeTiles(tiles) {
  const overlaps = (a, b) => Math.min(a[2], b[2]) - Math.max(a[0], b[0]) > 1 && Math.min(a[3], b[3]) - Math.max(a[1], b[1]) > 1;
  const contains = (r, x, y) => x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3];
  return tiles.filter((t) => {
    const r = t.screenRect, w = r[2] - r[0], cy = (r[1] + r[3]) / 2;
    const others = tiles.filter((o) => o !== t);
    if (others.some((o) => o.position[2] < t.position[2] - 1e-4 && overlaps(o.screenRect, r))) return false;
    const same = others.filter((o) => Math.abs(o.position[2] - t.position[2]) < 1e-4);
    const left = !same.some((o) => contains(o.screenRect, (r[0] + r[2]) / 2 - w, cy));
    const right = !same.some((o) => contains(o.screenRect, (r[0] + r[2]) / 2 + w, cy));
    return left || right;
  });
}

const matches = (a, b) => a.components.Bone.type === b.components.Bone.type ||
  (a.components.Bone.group >= 1 && a.components.Bone.group === b.components.Bone.group);

const tilesInPlay = (dump) => dump.objects.filter((o) => o.tag === "Bone" && o.active && o.components.Bone && o.components.Bone.active && o.screenRect);

// Whether the object shows whole on the screen.
function onScreen(dump, o) {
  const r = o && o.screenRect;
  return !!r && r[0] >= 0 && r[1] >= 0 && r[2] <= dump.screen[0] && r[3] <= dump.screen[1];
}

const gameOf = (dump) => dump.objects.find((o) => o.components.GameScene)?.components.GameScene;

// The board dealt: the curtain lifted and every tile in play on the screen (`settled` waits for
// the fly-in and the highlight to end).
const dealt = (d) => d.scene === "GameScene" && !d.objects.some((o) => o.name === "Curtain" && o.active) &&
  tilesInPlay(d).length > 0 && tilesInPlay(d).every((t) => onScreen(d, t));

// The board won and the finish dialog in: the sparks are gone and the dialog has stopped on screen.
const finishShown = (d) => gameOf(d)?.finished === true && !d.objects.some((o) => o.name === "Celebration") &&
  d.objects.some((o) => o.name === "Menu" && o.components.Menu && !o.components.Menu.moveDown) &&
  onScreen(d, find(d, "FinishText"));

// Screenshots of the screen as it stands, then turned; each once `ready` holds and all is at rest.
async function shoot(page, device, name, viewport, ready) {
  const dir = join(shots, device);
  mkdirSync(dir, { recursive: true });
  const way = (v) => (v.width > v.height ? "landscape" : "portrait");
  for (const v of [viewport, landscape(viewport)]) {
    await page.setViewport(v);
    await settled(page, `${device} ${name} ${way(v)}`, { ready });
    await page.screenshot({ path: join(dir, `${name}-${way(v)}.png`) });
  }
  await page.setViewport(viewport);
  return settled(page, `${device} ${name} turned back`, { ready });
}

// Two fingers spread apart, then brought back together, on the board: the zoom follows in steps.
async function pinch(page, dump, dpr) {
  const game = dump.objects.find((o) => o.components.GameScene).components.GameScene;
  const form = game.Form;
  const step = 0.1 * game.zoomBase;  // a zoom step is a share of the zoom that fits the board
  const scale = async () => (await state(page)).objects.find((o) => o.name === form).scale[0];
  const cx = dump.screen[0] / 2 / dpr, cy = dump.screen[1] / 2 / dpr;
  const cdp = await page.createCDPSession();
  const touch = (type, half) => cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: type === "touchEnd" ? [] : [{ x: cx - half, y: cy, id: 1 }, { x: cx + half, y: cy, id: 2 }],
  });
  const spread = async (from, to) => {
    await touch("touchStart", from);
    for (let i = 1; i <= 8; ++i) { await touch("touchMove", from + ((to - from) * i) / 8); await sleep(20); }
    await touch("touchEnd", to);
    await sleep(300);
  };
  const before = await scale();
  await spread(40, 64);   // 1.6 times the spread: two steps in
  const zoomed = await scale();
  await spread(64, 40);   // and back out
  const after = await scale();
  await cdp.detach();
  if (Math.abs(zoomed - before - 2 * step) > 1e-3 || Math.abs(after - before) > 1e-3)
    throw new Error(`a pinch zoomed ${before} to ${zoomed} and back to ${after}, not two steps in and out`);
}

async function playToTheFinish(page, dpr) {
  // The deal flies the tiles in; the board is read once they rest.
  let dump = await settled(page, "the deal", { ready: dealt });
  await pinch(page, dump, dpr);
  let shuffles = 0, taps = 0;
  for (;;) {
    dump = await state(page);
    const tiles = tilesInPlay(dump);
    if (tiles.length === 0) return { taps, shuffles };
    // With the free-tile highlight on (the default) the game itself shows which tiles are free:
    // the others are dimmed to grey (0.62). Both readings must agree.
    const lit = dump.objects.find((o) => o.components.GameScene)?.components.GameScene.backlightON;
    const free = freeTiles(tiles).filter((t) => !lit || t.colour[0] > 0.9);
    let pair = null;
    for (let i = 0; i < free.length && !pair; ++i)
      for (let j = i + 1; j < free.length && !pair; ++j) if (matches(free[i], free[j])) pair = [free[i], free[j]];
    if (!pair) {
      if (++shuffles > 20) throw new Error("no free pair after 20 shuffles");
      await tapObject(page, "Shuffle", dpr);
      await settled(page, "the shuffle");
      continue;
    }
    for (const t of pair) {
      const p = centre(dump, t.screenRect, dpr);
      await page.touchscreen.tap(p.x, p.y);
      ++taps;
      await sleep(120);
    }
    // A matched pair leaves play at once and flies to the tray; the next taps wait for it to land
    // there, so that no tap meets a tile in flight.
    await until(async () => {
      const d = await state(page);
      const bones = d.objects.filter((o) => o.tag === "Bone" && o.components.Bone);
      const inPlay = bones.filter((o) => o.components.Bone.active).length;
      const flying = bones.filter((o) => !o.components.Bone.active && !o.components.Bone.inBox).length;
      return inPlay <= tiles.length - 2 && flying === 0;
    }, "the pair to reach the tray", 6000)
      .catch(async () => {
        const scene = (await state(page)).objects.find((o) => o.components.GameScene);
        throw new Error(`a tapped pair stayed on the board: ${JSON.stringify(pair.map((t) => [t.components.Bone.type, t.position, t.screenRect]))}; ` +
                        `game: ${JSON.stringify(scene && scene.components.GameScene)}`);
      });
  }
}

async function run(browser, device, viewport) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push("console error: " + m.text()); });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("requestfailed", (r) => problems.push("request failed: " + r.url()));
  await page.setViewport(viewport);
  await page.goto(server.url + "index.html?test", { waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
  const dpr = viewport.deviceScaleFactor;

  let dump = await state(page);
  if (dump.screen[0] !== Math.round(viewport.width * dpr) || dump.screen[1] !== Math.round(viewport.height * dpr))
    throw new Error(`${device}: the game draws at ${dump.screen} instead of the screen's pixels`);
  dump = await shoot(page, device, "1-main", viewport, (d) => d.scene === "MainScene");
  // The board is played upright where the menu fits upright; a screen laid out only for wide
  // windows leaves its buttons outside a tall one, and then the run is played on its side.
  if (!onScreen(dump, find(dump, "Play"))) {
    console.log(`web-test ${device}: the main menu does not fit upright; the board is played on its side`);
    viewport = landscape(viewport);
    await page.setViewport(viewport);
    await settled(page, "the main menu on its side");
  }

  await tapObject(page, "Play", dpr);
  await shoot(page, device, "2-size", viewport, (d) => d.scene === "ModeScene" && onScreen(d, find(d, "Title")));
  await tapObject(page, "Small", dpr);
  // The list is there once its title has come in.
  await shoot(page, device, "3-forms", viewport, (d) => d.scene === "SmallScene" && onScreen(d, find(d, "Title")));
  // The first form's button: the form list names its buttons by number.
  await tapObject(page, "1", dpr);
  await shoot(page, device, "4-game", viewport, dealt);
  // A finger does not hover: a tapped Shuffle leaves no tooltip over the bar and tray.
  await tapObject(page, "Shuffle", dpr);
  await sleep(1200);
  if (find(await state(page), "Tooltip")) throw new Error(`${device}: a tap on Shuffle left its tooltip on the screen`);

  const played = await playToTheFinish(page, dpr);
  dump = await shoot(page, device, "5-finish", viewport, finishShown);
  const records = Object.entries(dump.preferences).filter(([k, v]) => k.startsWith("bestTime") && v > 0);
  if (records.length !== 1) throw new Error(`${device}: expected one record after the finish, found ${JSON.stringify(records)}`);

  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
  dump = await state(page);
  const [key, value] = records[0];
  if (Math.abs((dump.preferences[key] ?? 0) - value) > 1e-3)
    throw new Error(`${device}: after a reload ${key} is ${dump.preferences[key]}, not ${value}`);

  // A damaged store is kept aside and the game starts afresh.
  await page.evaluate(() => localStorage.setItem("twinstack.preferences", "{\"bestTimeSmall1\": 12,"));
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
  dump = await state(page);
  const aside = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("twinstack.preferences.unreadable-"))
    .map((k) => localStorage.getItem(k)));
  if (aside.length !== 1 || !aside[0].startsWith("{\"bestTimeSmall1\"") || Object.keys(dump.preferences).some((k) => k.startsWith("bestTime")))
    throw new Error(`${device}: a damaged store was not kept aside for a fresh start (${JSON.stringify(aside)})`);
  if (!dump.log.some((l) => l.includes("kept aside")))
    throw new Error(`${device}: a damaged store was set aside without a word in the log`);

  // The page's address deals a code: the game screen opens on it; a bad code opens the menu.
  await page.goto(server.url + "index.html?test&deal=medium2-48213", { waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
  dump = await state(page);
  const game = dump.objects.find((o) => o.components.GameScene);
  if (dump.scene !== "GameScene" || !game || game.components.GameScene.deal !== "Medium2-48213")
    throw new Error(`${device}: ?deal=medium2-48213 opened ${dump.scene} with ${JSON.stringify(game && game.components.GameScene.deal)}`);
  await page.goto(server.url + "index.html?test&deal=Medium2", { waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
  dump = await state(page);
  if (dump.scene !== "MainScene" || !dump.log.some((l) => l.includes("is not a deal code")))
    throw new Error(`${device}: ?deal=Medium2 opened ${dump.scene} without a word in the log`);

  if (problems.length) throw new Error(`${device}:\n  ` + problems.join("\n  "));
  console.log(`web-test ${device}: played Small 1 by ${played.taps} taps (${played.shuffles} shuffles); ${key} = ${value.toFixed(2)} s kept across a reload`);
  await page.close();
}

const server = await serve(root);
let failed = false;
try {
  // Each device gets a browser and a profile of its own, so the second starts without the first
  // one's record.
  const only = process.env.TWINSTACK_WEB_DEVICE;  // "phone" or "tablet" runs just that one
  for (const [device, viewport] of [["phone", PHONE], ["tablet", TABLET]].filter(([d]) => !only || d === only)) {
    const chromium = await launch();
    try {
      await run(chromium.browser, device, viewport);
    } finally {
      await chromium.close();
    }
  }
  console.log(`web-test: passed; screenshots in ${shots}`);
} catch (e) {
  failed = true;
  console.error("web-test: FAILED: " + (e && e.stack ? e.stack : e));
} finally {
  await server.close();
}
process.exit(failed ? 1 : 0);
