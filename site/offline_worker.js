// The site's service worker (written as sw.js at the top of the site): keeps the scene page in
// both languages, the scene's scripts, its module and its still under a cache named for this
// build, so that the scene page opens and moves without the network once visited. A new build's
// worker has another name, takes over at once and removes the caches of the builds before it.
// The pages are asked of the network first (a visitor online sees the latest) and taken from the
// cache only when it does not answer; the files of the fingerprinted folder never change, so the
// cache answers for them. Nothing else is kept: never the downloads.
"use strict";

const CACHE = "@CACHE@";
const KEPT = ["@KEPT@"];
const OURS = "velmora-";  // the prefix of every build's cache

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE)
    .then(function (cache) { return cache.addAll(KEPT); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(OURS) === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The address of a request inside the site, as the names of KEPT are written; null for anything
// the worker leaves to the network.
function keptName(request) {
  if (request.method !== "GET") return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return null;
  const name = url.pathname.slice(scope.pathname.length);
  return KEPT.indexOf(name) >= 0 ? name : null;
}

self.addEventListener("fetch", function (event) {
  const name = keptName(event.request);
  if (name === null) return;
  if (name.indexOf("/") < 0) {  // a page: the network's when it answers, else the cache's
    event.respondWith(fetch(event.request).then(function (answer) {
      if (answer.ok) {
        const copy = answer.clone();
        caches.open(CACHE).then(function (cache) { return cache.put(name, copy); });
      }
      return answer;
    }, function () {
      return caches.open(CACHE).then(function (cache) { return cache.match(name); })
        .then(function (kept) { return kept || Response.error(); });
    }));
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name).then(function (kept) { return kept || fetch(event.request); });
  }));
});
