// The game offline: every file of this build, kept in a cache of its own and served from it first.
// (The build writes service-worker.js from this file, with the build's files and their hash.)
"use strict";
const VERSION = /*VERSION*/"";
const FILES = /*FILES*/[];
const CACHE = "twinstack-" + VERSION;

// Fills this build's cache whole, or fails and leaves the build before it in charge.
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))));
});

// Older builds' caches go once this one takes over (at a start with no page of the old one open).
self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
    keys.filter((k) => k.startsWith("twinstack-") && k !== CACHE).map((k) => caches.delete(k)))));
});

// The page asks for the waiting build to take over at its next start.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page is the same whatever its query ("?test").
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
