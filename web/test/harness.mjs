// What the browser test and the figures share: a static server on 127.0.0.1 for the built folder,
// the machine's Chromium through puppeteer-core, and helpers that read the game's state dump and
// tap what it shows.
import { createServer } from "node:http";
import { mkdtempSync, rmSync, readFileSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, normalize, extname, sep } from "node:path";
import puppeteer from "puppeteer-core";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves `root` on 127.0.0.1 at a free port; resolves to { url, close }.
export function serve(root) {
  const base = normalize(root) + sep;
  const server = createServer((req, res) => {
    let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(base, path));
    if (!file.startsWith(base)) { res.writeHead(403).end(); return; }
    let body;
    try {
      if (!statSync(file).isFile()) throw new Error("not a file");
      body = readFileSync(file);
    } catch {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": TYPES[extname(file)] || "application/octet-stream", "Cache-Control": "no-store" });
    res.end(body);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      resolve({ url: `http://127.0.0.1:${port}/`, close: () => new Promise((r) => server.close(r)) });
    });
  });
}

// The machine's Chromium, headless, with a fresh profile that is removed by `close`; `extraArgs`
// are further command-line switches.
export async function launch(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), "twinstack-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`,
    // WebGL without a GPU: Chromium's software GL.
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    ...extraArgs,
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args, defaultViewport: null });
  return {
    browser,
    close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
export const TABLET = { width: 1024, height: 1366, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false };
// The same device turned a quarter.
export function landscape(v) { return { ...v, width: v.height, height: v.width, isLandscape: v.height > v.width }; }

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `fn` (in node) until it returns something truthy; throws `what` after `ms`.
export async function until(fn, what, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(50);
  }
}

export const state = (page) => page.evaluate(() => window.twinstackState());

// What the player sees of an object: whether it shows, and where, how large, how turned and in
// what colour. Text is left out: the clock changes it every second.
const looks = (dump) => JSON.stringify(dump.objects.filter((o) => o.active)
  .map((o) => [o.name, o.position, o.scale, o.rotation, o.colour, o.screenRect]));

// Resolves to the dump once nothing on screen has moved, scaled, turned, changed colour, come or
// gone for `frames` frames of the game (entry motions, a deal, a dialog's slide have ended), with
// the game drawing at the page's current size, and `ready(dump)` (when given) true.
export async function settled(page, what, { ready = () => true, frames = 12, ms = 20000 } = {}) {
  let last = null;
  return until(async () => {
    const d = await state(page);
    const size = await page.evaluate(() => [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio].map(Math.round));
    if (d.screen[0] !== size[0] || d.screen[1] !== size[1] || !ready(d)) { last = null; return null; }
    const seen = looks(d);
    if (!last || last.seen !== seen || last.scene !== d.scene) { last = { seen, scene: d.scene, frame: d.frame }; return null; }
    return d.frame - last.frame >= frames ? d : null;
  }, what + " at rest", ms);
}

export function find(dump, name) {
  return dump.objects.find((o) => o.name === name && o.active && o.screenRect);
}

// The CSS point at the centre of a dumped screen rectangle (pixels, origin bottom-left).
export function centre(dump, rect, dpr) {
  const h = dump.screen[1];
  return { x: (rect[0] + rect[2]) / 2 / dpr, y: (h - (rect[1] + rect[3]) / 2) / dpr };
}

// Taps the centre of the active object `name` with a finger.
export async function tapObject(page, name, dpr) {
  const dump = await until(async () => { const d = await state(page); return find(d, name) ? d : null; }, `"${name}" on screen`);
  const p = centre(dump, find(dump, name).screenRect, dpr);
  await page.touchscreen.tap(p.x, p.y);
}
