// The page around the game: the loading bar, the fullscreen button, the browser's back gesture,
// and saving the preferences when the page is left. The game itself is twinstack.js/.wasm.
"use strict";
(function () {
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const label = document.getElementById("loading-text");
  const fullscreen = document.getElementById("fullscreen");
  const testing = new URLSearchParams(location.search).has("test");
  let onMenu = true;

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
    },
    // The fullscreen button sits in a corner the game's own screens use, so it shows on the main
    // menu only.
    onScene: (name) => { onMenu = name === "MainScene"; updateFullscreen(); },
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
})();
