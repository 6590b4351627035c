// The browser build's promotion feed, end to end in headless Chromium: the game's own HTTP client
// (emscripten's fetch) and its feed reader (the browser's XML parser), against a feed server this
// test starts on 127.0.0.1, with good answers and hostile ones. Every request must end, in bounded
// time, with the values or the error the desktop client gives.
//   node web/test/feed.mjs build/web
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { basename, dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { crc32, deflateSync } from "node:zlib";
import { serve, launch, until, sleep } from "./harness.mjs";

const root = resolve(process.argv[2] || "build/web");
// The feed texts the desktop reader is held to as well (tests/promo/CrossPromoTest.cpp).
const TEXTS = JSON.parse(readFileSync(resolve(dirname(fileURLToPath(import.meta.url)), "../../tests/data/promo-feeds.json"), "utf8"));
const MiB = 1 << 20;

const pictures = resolve(new URL(".", import.meta.url).pathname, "../../tests/data/fuzz/Picture");
// The largest picture allowed, 16-bit RGBA: the decoder's budget must hold it.
function largestPng() {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const head = Buffer.alloc(4), tail = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    tail.writeUInt32BE(crc32(body));
    return Buffer.concat([head, body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(2048, 0);
  ihdr.writeUInt32BE(2048, 4);
  ihdr.set([16, 6, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + 2048 * 8, 0x40);
  row[0] = 0;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(Buffer.concat(Array(2048).fill(row)))), chunk("IEND", Buffer.alloc(0))]);
}

const record = (attrs) => "<record " + Object.entries(attrs).map(([k, v]) => `${k}="${v}"`).join(" ") + "/>";
const FULL = {
  clickURL: "https://example.org/get", imageURL: "http://127.0.0.1/p.png", iconURL: "http://127.0.0.1/i.png",
  title: "Stone &amp; Moss", statsURL: "https://example.org/s", description: "Caf\u00e9 boards",
  animateImage: "true", animateButton: "True", storeButton: "false",
};
const { description, ...NO_DESCRIPTION } = { ...FULL, clickURL: "https://example.org/second", title: "Second" };
const LAUGHS = '<?xml version="1.0"?><!DOCTYPE promo [<!ENTITY a "aaaaaaaaaa">' +
  Array.from({ length: 9 }, (_, i) => `<!ENTITY ${"bcdefghij"[i]} "${("&" + "abcdefghij"[i] + ";").repeat(10)}">`).join("") +
  ']><promo><record title="&j;"/></promo>';

let cancelledClosed = false;
const cors = { "Access-Control-Allow-Origin": "*", "Content-Type": "text/xml; charset=utf-8" };
const routes = {
  "/feed": (q, res) => res.writeHead(200, cors).end(`<promo>${record(FULL)}${record(NO_DESCRIPTION)}</promo>`),
  "/namespaced": (q, res) => res.writeHead(200, cors).end(`<promo xmlns="urn:x">${record(FULL)}</promo>`),
  "/prefixed": (q, res) => res.writeHead(200, cors).end(`<p:promo xmlns:p="urn:x">${record(FULL)}</p:promo>`),
  "/laughs": (q, res) => res.writeHead(200, cors).end(LAUGHS),
  "/utf8": (q, res) => res.writeHead(200, cors).end(Buffer.concat([Buffer.from('<promo><record title="'), Buffer.from([0xc3, 0x28]), Buffer.from('"/></promo>')])),
  "/broken": (q, res) => res.writeHead(200, cors).end("<promo><record title='x'></promo>"),
  "/nested": (q, res) => res.writeHead(200, cors).end("<promo>" + "<a>".repeat(100000) + "</a>".repeat(100000) + "</promo>"),
  "/many": (q, res) => res.writeHead(200, cors).end("<promo>" + '<record title="t"/>'.repeat(50000) + "</promo>"),
  "/pic": (q, res) => res.writeHead(200, { ...cors, "Content-Type": "image/png" }).end(readFileSync(resolve(pictures, basename(q.get("f"))))),
  "/largest": (q, res) => res.writeHead(200, { ...cors, "Content-Type": "image/png" }).end(largestPng()),
  "/500": (q, res) => res.writeHead(500, cors).end("no"),
  "/no-cors": (q, res) => res.writeHead(200, { "Content-Type": "text/xml" }).end(`<promo>${record(FULL)}</promo>`),
  "/to-file": (q, res) => res.writeHead(302, { ...cors, Location: "file:///etc/passwd" }).end(),
  "/to-feed": (q, res) => res.writeHead(302, { ...cors, Location: "/feed" }).end(),
  "/text": (q, res) => res.writeHead(200, cors).end(TEXTS[Number(q.get("i"))].text),
  // Declared and sent: `n` bytes.
  "/bytes": (q, res) => {
    const n = Number(q.get("n"));
    res.writeHead(200, { ...cors, "Content-Type": "application/octet-stream", "Content-Length": n }).end(Buffer.alloc(n, 0x41));
  },
  // 50 MiB with no length announced, in chunks, for as long as the client reads.
  "/flood": (q, res) => {
    res.writeHead(200, { ...cors, "Content-Type": "text/xml" });
    const chunk = Buffer.alloc(256 * 1024, 0x20);
    let sent = 0;
    const more = () => {
      while (sent < 50 * MiB) { sent += chunk.length; if (!res.write(chunk)) { res.once("drain", more); return; } }
      res.end();
    };
    res.on("close", () => { sent = Infinity; });
    more();
  },
  // A byte a second, never finishing.
  "/drip": (q, res) => {
    res.writeHead(200, { ...cors, "Content-Type": "text/xml" });
    const timer = setInterval(() => res.write(" "), 1000);
    res.on("close", () => { clearInterval(timer); if (q.get("mark") === "cancel") cancelledClosed = true; });
  },
};

function feedServer() {
  const server = createServer((req, res) => {
    const u = new URL(req.url, "http://x");
    (routes[u.pathname] || ((q, r) => r.writeHead(404, cors).end()))(u.searchParams, res);
  });
  return new Promise((r) => server.listen(0, "127.0.0.1", () => r({
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => { server.closeAllConnections?.(); return new Promise((c) => server.close(c)); },
  })));
}

// A closed port: a server started and stopped at once.
async function closedPort() {
  const s = await feedServer();
  await s.close();
  return s.url;
}

// The answer the game's client gives, and how long it took (ms).
async function fetchInGame(page, url, { maxBytes = MiB, timeout = 15 } = {}) {
  const t0 = Date.now();
  const id = await page.evaluate((u, m, t) => window.twinstackTestFetch(u, m, t), url, maxBytes, timeout);
  const answer = await until(() => page.evaluate((i) => window.twinstackTestTake(i), id), "the answer of " + url, 30000);
  return { ...JSON.parse(answer), ms: Date.now() - t0, id };
}

const failures = [];
function expect(what, ok, detail) {
  if (!ok) failures.push(`${what}: ${JSON.stringify(detail)}`);
}

const site = await serve(root);
const feeds = await feedServer();
const chromium = await launch();
try {
  const page = await chromium.browser.newPage();
  await page.goto(site.url + "index.html?test", { waitUntil: "load" });
  await until(() => page.evaluate(() => { try { return window.twinstackState().scene; } catch { return ""; } }), "the game", 30000);
  await page.evaluate(() => {
    const str = (s) => { const n = Module.lengthBytesUTF8(s) + 1, p = Module._malloc(n); Module.stringToUTF8(s, p, n); return p; };
    window.twinstackTestFetch = (u, m, t) => { const p = str(u); const id = Module._twinstack_test_fetch(p, m, t); Module._free(p); return id; };
    window.twinstackTestTake = (id) => Module.UTF8ToString(Module._twinstack_test_fetch_take(id));
    window.twinstackTestCancel = (id) => Module._twinstack_test_fetch_cancel(id);
  });
  const F = feeds.url;

  // A good feed: the second record overwrites up to the attribute it lacks.
  let a = await fetchInGame(page, F + "/feed");
  expect("good feed", a.error === "" && a.status === 200 && a.feed.clickURL === "https://example.org/second" &&
    a.feed.title === "Second" && a.feed.description === "Caf\u00e9 boards" && a.feed.animateImage === "true" &&
    a.log.length === 1 && a.log[0] === 'PROMO xml .Attribute() exception: record 2 has no attribute "description"', a);
  a = await fetchInGame(page, F + "/to-feed");
  expect("a redirect within http is followed", a.error === "" && a.feed.title === "Second", a);

  // Documents the reader refuses, each with the desktop's log line.
  const refused = {
    "/namespaced": 'PROMO xml exception: the root element "promo" is in an XML namespace',
    "/prefixed": 'PROMO xml exception: the root element is "p:promo", not "promo"',
    "/laughs": "PROMO xml exception: document type declarations are not accepted",
    "/utf8": "PROMO xml exception: the answer is not valid UTF-8",
  };
  for (const [path, line] of Object.entries(refused)) {
    a = await fetchInGame(page, F + path);
    expect(path + " refused", a.error === "" && a.log.length === 1 && a.log[0] === line && a.feed.title === "", a);
  }
  for (const path of ["/broken", "/nested"]) {
    a = await fetchInGame(page, F + path);
    expect(path + " is a parse error", a.error === "" && a.log.length === 1 && a.log[0].startsWith("PROMO xml exception: ") && a.feed.title === "", a);
  }
  // The table both builds share: the same texts are read, the same refused.
  for (const [i, row] of TEXTS.entries()) {
    a = await fetchInGame(page, F + "/text?i=" + i);
    const exception = (a.log || []).find((l) => l.startsWith("PROMO xml exception: ")) || "";
    if ("title" in row)
      expect("read: " + row.what, a.error === "" && exception === "" && a.feed.title === row.title, a);
    else
      expect("refused: " + row.what, a.error === "" && exception.startsWith(row.refused) && a.feed.title === "", a);
  }
  a = await fetchInGame(page, F + "/many");
  expect("50,000 records (within the size limit): the log is held to 21 lines", a.error === "" && a.log.length === 21 &&
    a.log[20] === "PROMO xml .Attribute() exception: 49980 more records lack an attribute", { ...a, log: (a.log || []).slice(-2) });

  // Answers the client refuses.
  const failing = [
    [F + "/500", {}, (e) => e === "HTTP status 500"],
    [F + "/no-cors", {}, (e) => e.startsWith("the request failed")],
    [F + "/to-file", {}, (e) => e.startsWith("the request failed") || e.includes("redirected")],
    [await closedPort() + "/feed", {}, (e) => e.startsWith("the request failed")],
    ["file:///etc/passwd", {}, (e) => e === "only http and https addresses are fetched"],
    ["javascript:alert(1)", {}, (e) => e === "only http and https addresses are fetched"],
    [F + "/bytes?n=" + (MiB + 1), {}, (e) => e === `the answer is larger than ${MiB} bytes`],
    [F + "/bytes?n=" + (4 * MiB + 1), { maxBytes: 4 * MiB }, (e) => e === `the answer is larger than ${4 * MiB} bytes`],
    [F + "/flood", {}, (e) => e === `the answer is larger than ${MiB} bytes`],
    [F + "/drip", { timeout: 2 }, (e) => e === "the request timed out"],
  ];
  for (const [url, opts, ok] of failing) {
    a = await fetchInGame(page, url, opts);
    expect(url + " fails", ok(a.error) && a.bytes === 0 && a.ms < 10000, a);
  }
  a = await fetchInGame(page, F + "/bytes?n=" + (3 * MiB), { maxBytes: 4 * MiB });
  expect("a 3 MiB picture within its limit", a.error === "" && a.bytes === 3 * MiB, { error: a.error, bytes: a.bytes });

  // Downloaded pictures: PNG only, each refused with the desktop's reason; good ones to their pixels.
  const picture = async (url) => (await fetchInGame(page, url, { maxBytes: 4 * MiB })).picture || {};
  const pictureCases = {
    "jpeg-huffman-counts-past-table.jpg": "a JPEG picture; only PNG pictures are accepted",
    "png-idat-claims-1gb.png": "a chunk claims 1090519040 bytes, more than the 30 that follow",
    "png-empty-idat-only.png": "an empty image data chunk",
    "png-empty-idat-before-data.png": "an empty image data chunk",
    "png-ihdr-30000x30000.png": "the picture is 30000x30000 pixels, more than 2048 on a side",
  };
  for (const [file, reason] of Object.entries(pictureCases)) {
    const p = await picture(F + "/pic?f=" + file);
    expect(file + " is refused", p.error === reason && p.width === undefined, p);
  }
  const good = { "good-rgba-filters.png": [3, [12, 13, 14, 15]], "good-palette-trns.png": [4, [0, 1, 2, 0]],
    "good-grey16-interlaced.png": [3, [0x12, 0x12, 0x12, 255]] };
  for (const [file, [width, first]] of Object.entries(good)) {
    const p = await picture(F + "/pic?f=" + file);
    expect(file + " decodes", p.error === "" && p.width === width && JSON.stringify(p.first) === JSON.stringify(first), p);
  }
  const largest = await picture(F + "/largest");
  expect("the largest picture fits the budget", largest.error === "" && largest.width === 2048 && largest.height === 2048 &&
    JSON.stringify(largest.first) === "[64,64,64,64]", largest);

  // A cancelled request stops its transfer; its id is then unknown.
  const id = await page.evaluate((u) => window.twinstackTestFetch(u, 1 << 20, 15), F + "/drip?mark=cancel");
  await sleep(1500);
  await page.evaluate((i) => window.twinstackTestCancel(i), id);
  await until(() => cancelledClosed, "the cancelled transfer to close", 5000).catch(() => {});
  expect("cancel closes the connection", cancelledClosed, {});
  const after = JSON.parse(await page.evaluate((i) => window.twinstackTestTake(i), id));
  expect("a cancelled request is forgotten", after.error === "unknown request", after);

  const dump = await page.evaluate(() => window.twinstackState());
  expect("the game goes on", !!dump.scene, dump.scene);
  await page.close();
} finally {
  await chromium.close();
  await feeds.close();
  await site.close();
}
if (failures.length) {
  console.error("web-test feed: FAILED\n  " + failures.join("\n  "));
  process.exit(1);
}
console.log("web-test feed: passed (the good feed, hostile answers, limits, timeout, cancel, pictures)");
