// The page's service worker: after one visit the game starts with the network gone.
//
// Every build has a name made from its files' content (BUILD, written in by scripts/web-offline)
// and a cache of its own holding all of them, filled whole before the build is used. The page asks
// for each file with ?v=BUILD, so a request names the build it belongs to and is answered from
// that build's cache or, failing that, the network: a page never mixes two builds. The page itself
// comes from the network while there is one (a new build is what a reload runs), else from the
// newest cache.
"use strict";
const BUILD = "%CK_BUILD%";
const CACHE = "chromakeep-" + BUILD;
const FILES = %CK_FILES%;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Asked again, but answered from what the page has just downloaded when it is still current
    // (a conditional request): the first visit costs the bytes once.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: "no-cache" }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  // Older builds' caches go once this one is whole; a page still running one has all it needs.
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.startsWith("chromakeep-") && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    event.respondWith(fetch(request).catch(function () {
      return caches.open(CACHE).then(function (cache) { return cache.match("./"); })
        .then(function (page) { return page || Response.error(); });
    }));
    return;
  }
  event.respondWith(caches.match(request).then(function (cached) {
    return cached || fetch(request);
  }));
});
