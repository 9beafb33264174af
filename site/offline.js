// Both pages start the site's service worker (sw.js, at the top of the site) once they are
// loaded, so that the scene page opens without the network after a visit to either.
"use strict";

if ("serviceWorker" in navigator) {
  addEventListener("load", function () {
    navigator.serviceWorker.register("sw.js").catch(function () {
      // no worker (a private window, a file:// page): the pages work as before, online only
    });
  });
}
