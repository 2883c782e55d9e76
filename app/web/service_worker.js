// The page's service worker: after one visit the game starts with the network gone.
//
// Every build has a name made from the content of every file this worker serves, the page and
// this worker included (BUILD, written in by scripts/web-offline), and a cache of its own holding
// all of them, filled whole before the build is used. The page asks
// for each file with ?v=BUILD, so a request names the build it belongs to and is answered from
// that build's cache or, failing that, the network: a page never mixes two builds. The page itself
// comes from the network when it answers in time (a new build is what a reload runs), else from
// this build's cache: a network that fails at once, or one that takes the request and never
// answers (a phone with bars and no data), starts the game all the same.
"use strict";
const BUILD = "%CK_BUILD%";
const CACHE = "chromakeep-" + BUILD;
const FILES = %CK_FILES%;
// How long the page waits for the network before the cached page runs: a live connection, even a
// slow phone's, answers a page this small well within it.
const PAGE_WAIT_MS = 1200;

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
    event.respondWith(pageFromNetworkOrCache(request));
    return;
  }
  event.respondWith(caches.match(request).then(function (cached) {
    return cached || fetch(request);
  }));
});

// The network's page if it answers within PAGE_WAIT_MS, else the cached one. A network that fails
// outright goes to the cache at once; with no cached page, the network's answer is awaited.
function pageFromNetworkOrCache(request) {
  const network = fetch(request);
  const cached = caches.open(CACHE).then(function (cache) { return cache.match("./"); });
  return new Promise(function (resolve, reject) {
    let settled = false;
    const settle = function (response) {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(response);
    };
    const fromCache = function (failed) {
      cached.then(function (page) {
        if (page) settle(page);
        else if (failed) network.then(settle, reject);
      });
    };
    const timer = setTimeout(function () { fromCache(false); }, PAGE_WAIT_MS);
    network.then(settle, function () { fromCache(true); });
  }).then(function (page) { return page || Response.error(); });
}
