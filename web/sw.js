// The page's service worker: it keeps the game's own files, so a page once loaded plays again
// without the network. Those files come from its cache first; every other request (the
// connectivity probe, the feed and its icons, the video service, the app-list page) goes to
// the network untouched, so without one it fails as the game expects failures to.
// scripts/web/build-game writes the build's name into the cache's name below: each build
// has a cache of its own, and the caches of earlier builds are dropped once it takes over.
"use strict";

var CACHE = "escape-room-@BUILD@";
var FILES = [
  "./",
  "index.html",
  "escape-room.js",
  "escape-room.wasm",
  "escape-room.data",
  "escape-room-sounds.js",
  "escape-room-sounds.data",
  "manifest.webmanifest",
  "icon-192.png",
  "icon-512.png"
];

// The addresses of the game's files, within the worker's own folder.
var own = new Set(FILES.map(function (f) {
  return new URL(f, self.registration.scope).href;
}));

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Checked with the server, never taken unasked from the browser's HTTP cache (it may
    // hold an earlier build's): a file the page has just loaded comes back "not modified".
    return cache.addAll(FILES.map(function (f) {
      return new Request(f, { cache: "no-cache" });
    }));
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf("escape-room-") === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var url = new URL(request.url);
  // The page with the game's settings in its query is still the page.
  var key = url.origin + url.pathname;
  if (!own.has(key)) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(key).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
