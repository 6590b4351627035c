// The generated art and sounds as the browser build loads them:
//   node web/tools/pack-assets.mjs GENERATED_DIR OUT_DIR [PAGE_DIR]
// - a picture packed into an atlas page (Images/Atlas/index.json) is left out: the page stands in
//   for it, and the browser never reads it;
// - every other picture becomes a lossless WebP (cwebp, pixels kept exactly, also under full
//   transparency, so that filtering reads what it reads from the PNG), which the browser decodes
//   itself; a third of the PNG's size;
// - the music loop is left out: the page makes it with the generator's own code; so are the
//   half-size copies of the atlas pages, which only the desktop's painter reads;
// - the main menu's pictures (the screen art's two pages and the theme backgrounds) go beside the page
//   (PAGE_DIR/art/, listed in PAGE_DIR/early-art.json) instead, so that the page fetches and
//   decodes them while the game itself still loads.
// A WebP newer than its PNG is kept from the last run.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, copyFileSync, writeFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { cpus } from "node:os";

const [from, to, pageDir] = process.argv.slice(2);
const EARLY = /^Images\/(Atlas\/(ui|menus)|Themes\/[^/]+)\.png$/;
if (!from || !to) {
  console.error("usage: pack-assets.mjs GENERATED_DIR OUT_DIR");
  process.exit(2);
}
const run = promisify(execFile);
const regions = JSON.parse(readFileSync(join(from, "Images/Atlas/index.json"), "utf8")).regions || {};
const LEFT_OUT = new Set(["Sounds/music.wav"]);

function walk(dir, out = []) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    if (e.name.startsWith(".")) continue;
    const p = join(dir, e.name);
    if (e.isDirectory()) walk(p, out);
    else out.push(p);
  }
  return out;
}

const newer = (a, b) => { try { return statSync(a).mtimeMs >= statSync(b).mtimeMs; } catch { return false; } };

const wanted = new Set();
const early = [];
const conversions = [];
let left = 0;
for (const file of walk(from)) {
  const rel = relative(from, file).split("\\").join("/");
  if (LEFT_OUT.has(rel)) { ++left; continue; }
  if (rel.endsWith(".png")) {
    if (Object.hasOwn(regions, rel.slice(0, -4))) { ++left; continue; }
    // The desktop's half-size copies of the atlas pages: the browser's painter keeps one size.
    if (rel.endsWith(".half.png")) { ++left; continue; }
    const beside = pageDir && EARLY.test(rel);
    const out = join(beside ? join(pageDir, "art") : to, rel.slice(0, -4) + ".webp");
    if (beside) early.push(rel.slice(0, -4) + ".webp");
    wanted.add(out);
    if (!newer(out, file)) conversions.push([file, out]);
    continue;
  }
  const out = join(to, rel);
  wanted.add(out);
  mkdirSync(dirname(out), { recursive: true });
  copyFileSync(file, out);
}

// Side by side, as many as there are cores (cwebp's best compression takes seconds a page).
const queue = [...conversions];
await Promise.all(Array.from({ length: Math.min(3, cpus().length) }, async () => {
  for (let c; (c = queue.shift());) {
    const [png, webp] = c;
    mkdirSync(dirname(webp), { recursive: true });
    await run("cwebp", ["-quiet", "-lossless", "-exact", "-z", "9", "-mt", png, "-o", webp]);
  }
}));

// What an earlier run left that this one does not make.
for (const dir of [to, pageDir && join(pageDir, "art")].filter(Boolean))
  for (const file of statSync(dir, { throwIfNoEntry: false }) ? walk(dir) : [])
    if (!wanted.has(file)) rmSync(file);
if (pageDir) writeFileSync(join(pageDir, "early-art.json"), JSON.stringify({ files: early.sort() }) + "\n");
writeFileSync(join(to, ".packed.stamp"), "");
console.log(`pack-assets: ${wanted.size} files (${conversions.length} pictures converted now), ${left} left out`);
