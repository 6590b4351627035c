// The page's own pieces around the game, in headless Chromium:
// - the fullscreen button on the main menu lies clear of the logo and the cards, upright and on
//   its side, on a small phone, a phone and a tablet;
// - sound after the first touch: with a phone browser's rule that sound starts only after a
//   gesture, a single finger tap (touchstart, then touchend) leaves every audio context running.
//   Headless Chromium lets sound start without a gesture and counts a touch from its start, so the
//   page is given audio contexts that keep a phone's rule: they start suspended and resume only
//   while the browser's user activation is live and not from a touchstart or touchmove (a phone
//   grants the gesture at touchend);
// - the browser's languages: a page whose navigator.languages asks for Ukrainian first shows the
//   main menu in Ukrainian (the catalogue packed with the game), one asking for a language
//   without a catalogue shows it in English.
//   node web/test/page.mjs build/web
import { resolve } from "node:path";
import { serve, launch, PHONE, TABLET, landscape, until, state, find, sleep } from "./harness.mjs";

const root = resolve(process.argv[2] || "build/web");
const SMALL_PHONE = { ...PHONE, width: 320, height: 568, deviceScaleFactor: 2 };

async function open(browser, viewport, beforeLoad) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(server.url + "index.html?test", { waitUntil: "load" });
  await page.waitForFunction(() => window.twinstackFirstMenuFrame > 0, { timeout: 30000 });
  return page;
}

// The main menu once its title and cards have come to rest (two reads 300 ms apart agree).
async function menuAtRest(page) {
  const names = ["Logo", "Thumb1", "Thumb2", "Thumb3"];
  let last = "";
  return until(async () => {
    const d = await state(page);
    const now = JSON.stringify(names.map((n) => find(d, n)?.screenRect));
    const still = now === last && names.every((n) => find(d, n));
    last = now;
    if (!still) await sleep(300);
    return still ? d : null;
  }, "the main menu at rest");
}

async function fullscreenClear(browser, label, viewport) {
  const page = await open(browser, viewport);
  const d = await menuAtRest(page);
  const button = await page.evaluate(() => {
    const b = document.getElementById("fullscreen");
    if (b.hidden) return null;
    const r = b.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom];
  });
  if (!button) throw new Error(`${label}: the fullscreen button does not show on the main menu`);
  const dpr = viewport.deviceScaleFactor, h = d.screen[1];
  for (const name of ["Logo", "Thumb1", "Thumb2", "Thumb3"]) {
    const r = find(d, name).screenRect;  // pixels, origin bottom-left
    const css = [r[0] / dpr, (h - r[3]) / dpr, r[2] / dpr, (h - r[1]) / dpr];
    const overlap = Math.min(css[2], button[2]) > Math.max(css[0], button[0]) && Math.min(css[3], button[3]) > Math.max(css[1], button[1]);
    if (overlap) throw new Error(`${label}: the fullscreen button ${JSON.stringify(button)} lies on "${name}" ${JSON.stringify(css)}`);
  }
  await page.close();
}

async function soundAfterTheFirstTap(browser) {
  const page = await open(browser, PHONE, () => {
    const Real = window.AudioContext;
    window.twinstackAudioContexts = [];
    window.AudioContext = class extends Real {
      constructor(...args) { super(...args); super.suspend(); window.twinstackAudioContexts.push(this); }
      resume() {
        const during = window.event && window.event.type;
        const gesture = navigator.userActivation.isActive && during !== "touchstart" && during !== "touchmove";
        return gesture ? super.resume()
          : Promise.reject(new DOMException("a gesture is needed", "NotAllowedError"));
      }
    };
  });
  const states = () => page.evaluate(() => window.twinstackAudioContexts.map((c) => c.state));
  const before = await until(async () => { const s = await states(); return s.length && s.every((x) => x === "suspended") ? s : null; },
                             "the game's audio contexts, suspended before any gesture", 5000);
  // A tap on the empty top edge of the main menu, where no button lies.
  await page.touchscreen.tap(PHONE.width / 2, 4);
  await until(async () => (await states()).every((s) => s === "running"), "the audio context to run after the first tap", 5000)
    .catch(async (e) => { throw new Error(`${e.message}: ${await states()}`); });
  await page.close();
  return before.length;
}

// The name on the first card of the main menu, with the browser asking for `languages`.
async function firstCardIn(browser, languages) {
  const page = await open(browser, PHONE, `Object.defineProperty(navigator, "languages", { get: () => ${JSON.stringify(languages)} });`);
  const d = await menuAtRest(page);
  await page.close();
  const label = d.objects.find((o) => o.parent === "Thumb1" && o.text);
  return label ? label.text : "(no name on the card)";
}

const server = await serve(root);
const chromium = await launch();
let failed = false;
try {
  for (const [label, viewport] of [["small phone", SMALL_PHONE], ["phone", PHONE], ["tablet", TABLET]])
    for (const [turn, v] of [["upright", viewport], ["on its side", landscape(viewport)]])
      await fullscreenClear(chromium.browser, `${label} ${turn}`, v);
  console.log("web-test page: the fullscreen button keeps clear of the main menu on every device, both ways up");
  const contexts = await soundAfterTheFirstTap(chromium.browser);
  console.log(`web-test page: ${contexts} audio context(s) suspended before the first tap, running after it`);
  for (const [languages, name] of [[["uk-UA", "uk", "en"], "Грати"], [["ja-JP", "ja"], "Play"]]) {
    const shown = await firstCardIn(chromium.browser, languages);
    if (shown !== name) throw new Error(`the browser asks for ${languages.join(", ")}: the first card says "${shown}", not "${name}"`);
  }
  console.log("web-test page: the main menu speaks the browser's language");
} catch (e) {
  console.error("web-test page: " + e.message);
  failed = true;
} finally {
  await chromium.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
