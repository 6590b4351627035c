// Writes the service worker of a built folder, which lets the game open offline:
//   node web/tools/write-service-worker.mjs build/web
// It lists every file of the build; its cache is named by a hash of all their contents, so a new
// build fills a cache of its own, whole, and never mixes its files with an older build's.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

const root = resolve(process.argv[2] || "build/web");
const WORKER = "service-worker.js";
const template = readFileSync(new URL("../page/service-worker.in.js", import.meta.url), "utf8");

function walk(dir, prefix = "") {
  const out = [];
  for (const e of readdirSync(join(root, dir))) {
    if (e.startsWith(".") || (!dir && e === WORKER)) continue;
    const rel = prefix + e;
    if (statSync(join(root, rel)).isDirectory()) out.push(...walk(rel, rel + "/"));
    else out.push(rel);
  }
  return out;
}
const files = walk("").sort();
const hash = createHash("sha256");
for (const f of files) hash.update(f + "\0").update(readFileSync(join(root, f))).update("\0");
hash.update(template);
const version = hash.digest("hex").slice(0, 16);

const out = template
  .replace("/*VERSION*/\"\"", JSON.stringify(version))
  .replace("/*FILES*/[]", JSON.stringify(["./", ...files]));
writeFileSync(join(root, WORKER), out);
console.log(`service worker: ${files.length} files, cache twinstack-${version}`);
