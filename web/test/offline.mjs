// The page offline and the notice of a new build, in headless Chromium:
// - after one visit the browser goes offline; a reload opens the main menu from the service
//   worker's cache, with its pictures, and a game is played into the game screen;
// - a new build put on the server is found, waits, and is offered ("A new version is ready") on
//   the main menu only, never on the game screen; the next start runs the new build whole and its
//   cache is the only one left.
//   node web/test/offline.mjs build/web
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { serve, launch, PHONE, until, state, find, tapObject } from "./harness.mjs";

const root = resolve(process.argv[2] || "build/web");
const shots = resolve(root, "..", "web-test", "offline");
const writeWorker = resolve(new URL(".", import.meta.url).pathname, "..", "tools", "write-service-worker.mjs");

// A copy of the build that the test may change into a newer one.
const site = mkdtempSync(join(tmpdir(), "twinstack-offline-"));
cpSync(root, site, { recursive: true });

const firstFrame = (page) => page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
const scene = async (page, name) => until(async () => ((await state(page)).scene === name), `scene ${name}`, 20000);
const cacheNames = (page) => page.evaluate(() => caches.keys());
const noticeShows = (page) => page.evaluate(() => !document.getElementById("update").hidden);

// Every file of the build is in the worker's cache and the worker controls the page.
async function keptOffline(page) {
  await page.waitForFunction(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    return reg && reg.active && reg.active.state === "activated" && !reg.installing && !reg.waiting;
  }, { timeout: 30000 });
}

// Taps `name` once its screen's entry wave has brought it to rest (two reads agree).
async function tapAtRest(page, name, dpr) {
  let last = "";
  await until(async () => {
    const r = JSON.stringify(find(await state(page), name)?.screenRect ?? null);
    const still = r === last && r !== "null";
    last = r;
    if (!still) await new Promise((res) => setTimeout(res, 250));
    return still;
  }, `"${name}" at rest`, 20000);
  await tapObject(page, name, dpr);
}

// Plays into the game screen from the main menu and waits until the board's tiles are drawn.
async function intoAGame(page, dpr) {
  await tapAtRest(page, "Play", dpr);
  await scene(page, "ModeScene");
  await tapAtRest(page, "Small", dpr);
  await until(async () => (await state(page)).scene !== "ModeScene", "the form list");
  await tapAtRest(page, "1", dpr);
  await scene(page, "GameScene");
  // The deal has put its tiles on the board once none of them moves any more.
  let last = "";
  return until(async () => {
    const d = await state(page);
    const now = JSON.stringify(d.objects.filter((o) => o.tag === "Bone" && o.screenRect).map((o) => o.screenRect));
    const still = now === last && now.length > 2;
    last = now;
    await new Promise((r) => setTimeout(r, 250));
    return still ? d : null;
  }, "the dealt board at rest", 20000);
}

const server = await serve(site);
const chromium = await launch();
let failed = false;
try {
  const page = await chromium.browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  await page.setViewport(PHONE);
  await page.goto(server.url + "index.html?test", { waitUntil: "load" });
  await firstFrame(page);
  await keptOffline(page);
  const [cache] = await cacheNames(page);

  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load" });
  await firstFrame(page);
  await page.screenshot({ path: join(shots + "-menu.png") });
  const dump = await intoAGame(page, PHONE.deviceScaleFactor);
  await page.screenshot({ path: join(shots + "-game.png") });
  const missing = dump.log.filter((l) => /not drawn|cannot be read|missing/.test(l));
  if (missing.length) throw new Error("offline, the game misses files: " + missing.join("; "));
  const pictures = await page.evaluate(() => Object.values(Module.twinstackPictures || {}).filter((p) => p.state === 3).length);
  if (pictures) throw new Error(`offline, ${pictures} pictures could not be decoded`);
  console.log(`web-test offline: a second visit offline opened the menu from ${cache} and dealt a board`);

  // A newer build on the server: found on the next visit, offered on the main menu only.
  await page.setOfflineMode(false);
  await page.goto(server.url + "index.html?test", { waitUntil: "load" });
  await firstFrame(page);
  writeFileSync(join(site, "page.js"), readFileSync(join(site, "page.js"), "utf8") + "\n// the next build\n");
  execFileSync(process.execPath, [writeWorker, site], { stdio: "ignore" });
  await page.waitForFunction(() => window.twinstackServiceWorker, { timeout: 10000 });
  await page.evaluate(() => window.twinstackServiceWorker.update());
  await until(() => noticeShows(page), "the notice of a new version on the main menu", 20000);
  await page.screenshot({ path: join(shots + "-update.png") });
  await intoAGame(page, PHONE.deviceScaleFactor);
  if (await noticeShows(page)) throw new Error("the notice of a new version shows during a game");
  const stillOld = await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting));
  if (!stillOld) throw new Error("the new build took over in the middle of a game");

  await page.reload({ waitUntil: "load" });
  await firstFrame(page);
  const names = await until(async () => { const n = await cacheNames(page); return n.length === 1 && n[0] !== cache ? n : null; },
                            "the old build's cache to go", 20000)
    .catch(async (e) => { throw new Error(`${e.message}: ${await cacheNames(page)}`); });
  const runs = await page.evaluate(() => fetch("page.js").then((r) => r.text()));
  if (!runs.includes("// the next build")) throw new Error("after the next start the old build still runs");
  if (await noticeShows(page)) throw new Error("the notice still shows once the new build runs");
  if (problems.length) throw new Error(problems.join("\n  "));
  console.log(`web-test offline: a new build waited through a game, was offered on the menu and runs after the next start (${names[0]})`);
} catch (e) {
  failed = true;
  console.error("web-test offline: FAILED: " + (e && e.stack ? e.stack : e));
} finally {
  await chromium.close();
  await server.close();
  rmSync(site, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
