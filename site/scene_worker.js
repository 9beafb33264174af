// The scene in a worker: the page hands over its canvas (an OffscreenCanvas) and the job, then
// the holds and the sizes as messages; the module, the clock and the frame loop run here, so that
// the page's thread never waits for the browser's graphics. What happens goes back to the page as
// scene_run.js tells it.
"use strict";

importScripts("velmora_scene.js", "scene_run.js");

self.onmessage = (function () {
  let run = null;
  const tell = function (message) { self.postMessage(message); };
  return function (event) {
    const message = event.data;
    if (message.start) {
      const canvas = message.start.canvas;
      run = velmoraSceneRun(canvas, message.start.job, tell);
      Object.keys(message.start.holds).forEach(function (reason) {
        run.hold(reason, message.start.holds[reason]);
      });
      if (typeof VelmoraScene !== "function") {
        tell({ kind: "gone", reason: "no-module" });
        return;
      }
      VelmoraScene({ velmoraCanvas: canvas }).then(run.begin, function () {
        tell({ kind: "gone", reason: "no-module" });
      });
    } else if (message.hold) {
      run.hold(message.hold, message.held);
    } else if (message.size) {
      run.resize(message.size[0], message.size[1]);
    }
  };
})();
