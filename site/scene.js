// Starts the scene on the page's canvas#velmora-scene, in device pixels, and keeps it drawing.
// Page address options:
//   ?frame=N&fps=F  draws exactly frame N (clock N / F seconds) and stops, like the still tool
//   ?showfps=1      shows the frame rate in a corner, like velmora -fps
//   ?bench=S        draws for S seconds and records the frame rate (the benchmark)
// The body's data-fullscreen="input" (the scene page) makes a click or a key go full screen.
// Without WebGL2 the element #velmora-fallback (still picture and words) is shown in its place.
// A lost context is waited for, with a notice (.scene-lost) over the canvas, and drawn on again.
"use strict";

(function () {
  const canvas = document.getElementById("velmora-scene");
  const root = document.documentElement;
  const options = new URLSearchParams(location.search);

  function showFallback(reason) {
    canvas.hidden = true;
    const fallback = document.getElementById("velmora-fallback");
    if (fallback) fallback.hidden = false;
    root.dataset.scene = "unavailable";
    root.dataset.sceneReason = reason;
  }

  // The scene's context, made on the canvas itself with the attributes the module's start asks
  // for (which is then handed this one): the test for WebGL2 without a second context.
  function makeContext(still) {
    try {
      return canvas.getContext("webgl2", {
        alpha: false, depth: true, stencil: false, antialias: false,
        premultipliedAlpha: true, preserveDrawingBuffer: still,
      });
    } catch (e) {
      return null;
    }
  }

  // While the context is lost the page says so over the canvas, which the browser then shows as
  // broken; the loss's default is prevented, so that the browser gives the context back.
  function lossNotice() {
    const notice = document.createElement("div");
    notice.className = "scene-lost";
    notice.setAttribute("role", "status");
    notice.hidden = true;
    const words = {
      en: "The scene has lost its drawing context. It goes on when the browser gives it back.",
      ja: "場面の描画コンテキストが失われました。ブラウザーが戻すと続きから動きます。",
    };
    Object.keys(words).forEach(function (language) {
      const line = document.createElement("p");
      line.lang = language;
      line.textContent = words[language];
      notice.appendChild(line);
    });
    canvas.insertAdjacentElement("afterend", notice);
    return notice;
  }

  // `shown.restore()` makes the drawing again on the context given back; false when it cannot,
  // and the page then shows its still in the scene's place.
  function keepThroughLoss(shown) {
    const notice = lossNotice();
    canvas.addEventListener("webglcontextlost", function (event) {
      event.preventDefault();
      notice.hidden = false;
      root.dataset.scene = "lost";
      shown.lost = true;
    });
    canvas.addEventListener("webglcontextrestored", function () {
      shown.lost = false;
      notice.hidden = true;
      if (!shown.restore()) {
        showFallback("context-lost");
        return;
      }
      root.dataset.scene = "running";
      shown.resume();
    });
  }

  // The drawing buffer in device pixels, for a sharp picture on dense screens.
  function deviceSize() {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    return [Math.max(1, Math.round(box.width * ratio)),
            Math.max(1, Math.round(box.height * ratio))];
  }

  function fitCanvas() {
    const [width, height] = deviceSize();
    if (canvas.width === width && canvas.height === height) return false;
    canvas.width = width;
    canvas.height = height;
    return true;
  }

  function markFirstFrame() {
    if (root.dataset.firstFrameMs === undefined) {
      root.dataset.firstFrameMs = performance.now().toFixed(1);  // since the page was asked for
      root.dataset.scene = "running";
    }
  }

  function frameRateReadout() {
    const readout = document.createElement("div");
    readout.className = "fps-readout";
    readout.setAttribute("aria-hidden", "true");
    readout.textContent = "-- fps";
    document.body.appendChild(readout);
    let periodStart = performance.now(), frames = 0;
    return function countFrame() {
      frames += 1;
      const now = performance.now();
      if (now - periodStart >= 1000) {
        readout.textContent = (frames * 1000 / (now - periodStart)).toFixed(1) + " fps";
        periodStart = now;
        frames = 0;
      }
    };
  }

  function run(scene, still, shown) {
    fitCanvas();
    const page = scene._velmora_start(canvas.width, canvas.height, still ? 1 : 0);
    if (!page) {
      showFallback("no-context");
      return;
    }
    shown.restore = function () { return scene._velmora_restore(page) === 1; };
    shown.resume = function () {};
    if (still) {
      const frame = Math.max(1, parseInt(options.get("frame"), 10) || 1);
      const fps = parseFloat(options.get("fps")) || 60;
      scene._velmora_fixed_frames(page, frame, fps);
      markFirstFrame();
      root.dataset.frameDrawn = String(frame);
      return;
    }
    const countFrame = options.has("showfps") ? frameRateReadout() : null;
    const step = function () {
      if (fitCanvas()) scene._velmora_resize(page, canvas.width, canvas.height);
      const going = scene._velmora_frame(page);
      markFirstFrame();
      if (countFrame) countFrame();
      return going;
    };
    if (options.has("bench")) {
      benchmark(step, parseFloat(options.get("bench")) || 5);
      return;
    }
    let stalled = false;
    const loop = function () {
      if (shown.lost) {
        stalled = true;  // until the context is back
        return;
      }
      if (step()) requestAnimationFrame(loop);
    };
    shown.resume = function () {
      if (!stalled) return;
      stalled = false;
      requestAnimationFrame(loop);
    };
    loop();  // the first frame at once, the rest at the browser's frames
  }

  // Frames presented one after another for `seconds`, the rate recorded on the page. In a browser
  // started without its frame-rate limit the frames come back to back.
  function benchmark(step, seconds) {
    let frames = 0, start = 0;
    const loop = function (now) {
      step();
      frames += 1;
      if (frames === 1) start = now;
      if (now - start < seconds * 1000) requestAnimationFrame(loop);
      else root.dataset.benchFps = ((frames - 1) * 1000 / (now - start)).toFixed(1);
    };
    requestAnimationFrame(loop);
  }

  function fullScreenOnInput() {
    const enter = function () {
      if (!document.fullscreenElement && root.requestFullscreen) {
        root.requestFullscreen().catch(function () {});
      }
    };
    document.addEventListener("click", enter);
    document.addEventListener("keydown", function (event) {
      if (event.key === "Escape") {
        if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      } else {
        enter();
      }
    });
    // Keep the screen on while full screen, where the browser offers a wake lock.
    let wakeLock = null;
    document.addEventListener("fullscreenchange", function () {
      root.dataset.fullscreen = document.fullscreenElement ? "yes" : "no";
      if (document.fullscreenElement && navigator.wakeLock) {
        navigator.wakeLock.request("screen").then(function (lock) { wakeLock = lock; },
                                                  function () {});
      } else if (wakeLock) {
        wakeLock.release().catch(function () {});
        wakeLock = null;
      }
    });
  }

  if (!canvas) return;
  if (document.body.dataset.fullscreen === "input") fullScreenOnInput();
  if (typeof VelmoraScene !== "function") {
    showFallback("no-module");
    return;
  }
  // The module first, then the context: made while the page's thread is free, the module is
  // ready in a few tens of milliseconds, where a context made first would hold the thread (and
  // with it the module) for as long as the browser takes to start its graphics.
  const still = options.has("frame");
  VelmoraScene().then(function (scene) {
    if (!makeContext(still)) {
      showFallback("no-webgl2");
      return;
    }
    // What the page knows of the scene while its context comes and goes.
    const shown = { lost: false, restore: function () { return true; }, resume: function () {} };
    keepThroughLoss(shown);
    run(scene, still, shown);
  }, function () { showFallback("no-module"); });
})();
