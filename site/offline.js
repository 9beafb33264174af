// The scene page starts the site's service worker (sw.js, at the top of the site) once it is
// loaded, so that it opens without the network after a visit. The home page leaves it out: its
// first seconds are the visitor's.
"use strict";

if ("serviceWorker" in navigator) {
  addEventListener("load", function () {
    navigator.serviceWorker.register("sw.js").catch(function () {
      // no worker (a private window, a file:// page): the pages work as before, online only
    });
  });
}
