// The page around the game: the loading bar, the fullscreen button, the browser's back gesture,
// saving the preferences when the page is left, the music loop, and offline play with the notice
// of a new version. The game itself is twinstack.js/.wasm.
"use strict";
(function () {
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const label = document.getElementById("loading-text");
  const fullscreen = document.getElementById("fullscreen");
  const testing = new URLSearchParams(location.search).has("test");
  const update = document.getElementById("update");
  let onMenu = true;
  let updateWaiting = false;

  // The music loop is made by the generator's own code in a worker while the game loads (the
  // build ships no recording of it).
  let music = null, musicReady = null;
  const musicMade = new Promise((resolve) => { musicReady = resolve; });
  try {
    const worker = new Worker("twinstack-music.js");
    worker.onmessage = (e) => { music = e.data; musicReady(); worker.terminate(); };
    worker.onerror = (e) => { console.log("Twinstack: the music could not be made (" + (e.message || "worker error") + "); the game plays without it"); musicReady(); };
  } catch (e) {
    console.log("Twinstack: the music could not be made (" + e + "); the game plays without it");
    musicReady();
  }

  // The main menu's pictures come beside the game's package (early-art.json lists them): they are
  // fetched at once, and the screen art and the chosen theme's background are decoded while the
  // game still loads, so the menu's first frame finds them ready. Their files join the game's
  // before it starts.
  const pictures = {};  // the game's file path -> {state: 1 decoding, 2 ready, 3 failed, bitmap}
  const earlyFiles = {};
  let theme = 1;
  try { theme = JSON.parse(localStorage.getItem("twinstack.preferences") || "{}").theme || 1; } catch (e) { /* the game sets it aside */ }
  const decodeNow = new Set(["Images/Atlas/ui.webp", "Images/Atlas/menus.webp", "Images/Themes/background" + theme + ".webp"]);
  const earlyArt = fetch("early-art.json").then((r) => r.json()).then((list) => Promise.all(list.files.map((f) =>
    fetch("art/" + f).then((r) => { if (!r.ok) throw new Error(f + ": " + r.status); return r.arrayBuffer(); }).then((buffer) => {
      earlyFiles[f] = new Uint8Array(buffer);
      if (!decodeNow.has(f)) return;
      const entry = pictures["/generated/" + f] = { state: 1 };
      createImageBitmap(new Blob([buffer], { type: "image/webp" }), { premultiplyAlpha: "none", colorSpaceConversion: "none" }).then(
        (bitmap) => { entry.bitmap = bitmap; entry.state = 2; Module.twinstackPicturesArrived = true; },
        (e) => { entry.error = String(e); entry.state = 3; Module.twinstackPicturesArrived = true; });
    })))).catch((e) => console.log("Twinstack: the main menu's pictures could not be fetched (" + e + "); they are not drawn"));

  function progress(fraction, text) {
    const pct = Math.round(Math.max(0, Math.min(1, fraction)) * 100);
    fill.style.width = pct + "%";
    loading.setAttribute("aria-valuenow", String(pct));
    if (text !== undefined) label.textContent = text;
  }

  function fail(message) {
    loading.classList.remove("done");
    loading.classList.add("failed");
    progress(1, message);
    console.error("Twinstack: " + message);
  }

  // The browser's back gesture lands on a state of our own, which becomes the game's back key.
  function trapBack() {
    history.pushState({ twinstack: true }, "");
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    twinstackPictures: pictures,
    preRun: [() => {
      Module.addRunDependency("early-art");
      earlyArt.then(() => {
        for (const [f, bytes] of Object.entries(earlyFiles)) {
          Module.FS.createPath("/", ("generated/" + f).replace(/\/[^/]*$/, ""), true, true);
          Module.FS.writeFile("/generated/" + f, bytes);
        }
        Module.removeRunDependency("early-art");
      });
    }, () => {
      // The game starts without waiting for the music: until it is made, a file stands in for
      // it, and the game is told when it is there.
      const file = "/generated/Sounds/music.wav";
      Module.FS.createPath("/", "generated/Sounds", true, true);
      if (music) {
        Module.FS.writeFile(file, music);
        music = null;
        return;
      }
      Module.FS.writeFile(file, new Uint8Array(0));
      Module.twinstackMusicComing = true;
      musicMade.then(() => {
        if (music) Module.FS.writeFile(file, music);
        music = null;
        if (Module.twinstackMusicComing === "expected") Module._twinstack_music_arrived();
        Module.twinstackMusicComing = false;
      });
    }],
    print: (text) => console.log(text),
    // The game's diagnostic log is not an error stream: real failures come through onAbort.
    printErr: (text) => console.log(text),
    setStatus: (text) => {
      // The loader reports "Downloading data... (LOADED/TOTAL)" while the packed assets arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m) progress(Number(m[1]) / Math.max(1, Number(m[2])), "Loading…");
      else if (text) label.textContent = text.replace(/\.\.\.$/, "…");
    },
    onFirstMenuFrame: () => {
      window.twinstackFirstMenuFrame = performance.now();
      progress(1, "");
      loading.classList.add("done");
      keepOffline();
    },
    // The fullscreen button and the notice of a new version sit in corners the game's own
    // screens use, so they show on the main menu only (never during a game).
    onScene: (name) => { onMenu = name === "MainScene"; updateFullscreen(); showUpdate(); },
    onFatal: (message) => fail(message),
    onAbort: (what) => fail("The game stopped: " + what),
    onQuit: () => history.back(),
  };

  window.addEventListener("error", (e) => {
    if (e.target && e.target.tagName === "SCRIPT") fail("The game could not be loaded.");
  }, true);

  if (testing) {
    // For the browser tests only: the same state dump the headless runner writes.
    window.twinstackState = () => JSON.parse(Module.UTF8ToString(Module._twinstack_dump_state()));
    window.twinstackFrameStats = () => JSON.parse(Module.UTF8ToString(Module._twinstack_frame_stats()));
    window.twinstackFrameStatsReset = () => Module._twinstack_frame_stats_reset();
  }

  // Sound may start only after a gesture, and phone browsers count a touch as one at its end
  // (touchend, pointerup), not at touchstart, where the sound library looks. Every audio context
  // the game makes is resumed on each gesture until it runs; a context the system suspends again
  // later (a call, another app) comes back at the next touch.
  const audioContexts = [];
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Base = window[name];
    if (typeof Base !== "function") continue;
    window[name] = class extends Base {
      constructor(...args) { super(...args); audioContexts.push(this); }
    };
  }
  const resumeSound = () => {
    for (const c of audioContexts) if (c.state !== "running" && c.state !== "closed") c.resume().catch(() => {});
  };
  for (const type of ["touchend", "pointerup", "mouseup", "click", "keydown", "keyup"])
    window.addEventListener(type, resumeSound, { capture: true, passive: true });

  trapBack();
  window.addEventListener("popstate", () => {
    if (Module._twinstack_back) Module._twinstack_back();
    trapBack();
  });

  // Offline: a service worker keeps this build's files (registered once the menu shows, so that
  // its downloads do not compete with the game's). A newer build found later waits, is offered on
  // the main menu, and takes over when the page is next started (a reload or a new visit).
  function showUpdate() { update.hidden = !(updateWaiting && onMenu); }
  function keepOffline() {
    if (!("serviceWorker" in navigator)) return;
    navigator.serviceWorker.register("service-worker.js").then((reg) => {
      const watch = (worker) => {
        if (!worker) return;
        const check = () => {
          // A first install is not news: only a build replacing one that runs is offered.
          if (worker.state === "installed" && navigator.serviceWorker.controller) { updateWaiting = true; showUpdate(); }
        };
        worker.addEventListener("statechange", check);
        check();
      };
      watch(reg.waiting);
      reg.addEventListener("updatefound", () => watch(reg.installing));
      window.twinstackServiceWorker = reg;
    }).catch((e) => console.log("Twinstack: the game cannot be kept for offline play (" + e + ")"));
  }
  update.addEventListener("click", () => location.reload());

  const save = () => { if (Module._twinstack_save) Module._twinstack_save(); };
  window.addEventListener("pagehide", save);
  window.addEventListener("beforeunload", save);

  // Full screen where the browser allows it; the button hides while the game is full screen.
  const root = document.documentElement;
  const canFull = document.fullscreenEnabled && root.requestFullscreen;
  function updateFullscreen() { fullscreen.hidden = !canFull || !onMenu || !!document.fullscreenElement; }
  fullscreen.addEventListener("click", () => {
    root.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
  });
  document.addEventListener("fullscreenchange", updateFullscreen);
  updateFullscreen();

  // The game's script is loaded only once it is known which build runs: a newer build that
  // waits takes over now, before anything of the game is loaded, and the page starts again in
  // it, whole.
  let started = false;
  function startGame() {
    if (started) return;
    started = true;
    const script = document.createElement("script");
    script.src = "twinstack.js";
    script.async = true;
    document.body.appendChild(script);
  }
  const sw = navigator.serviceWorker;
  if (!sw) startGame();
  else sw.getRegistration().then((reg) => {
    if (!reg || !reg.waiting || !sw.controller) return startGame();
    sw.addEventListener("controllerchange", () => location.reload());
    reg.waiting.postMessage("take-over");
    setTimeout(startGame, 3000);  // a build that does not take over leaves the one that runs
  }, startGame);
})();
