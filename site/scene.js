// Starts the scene on the page's canvas#velmora-scene, in device pixels, and keeps it drawing
// while someone can see it.
// Page address options:
//   ?frame=N&fps=F  draws exactly frame N (clock N / F seconds) and stops, like the still tool.
//                   N is a whole number from 1 to FRAMES_AT_MOST (some seconds of stepping), F a
//                   number above 0 and at most 1000 (60 when not given), both written in plain
//                   digits; anything else is refused with a message, never replaced. The frames
//                   are stepped in slices, so that the page keeps answering while it steps.
//   ?showfps=1      shows the frame rate in a corner, like velmora -fps
//   ?bench=S        draws for S seconds and records the frame rate (the benchmark)
// The live scene draws only while it is in view, the page is shown and the visitor has not paused
// it; meanwhile its clock stands still, so that it goes on from where it stood. A button
// .scene-motion (the home page's) pauses and plays it; where the visitor asks for reduced motion,
// that page starts paused on the still (frame 600 at 60 fps, the moment of images/scene.png).
// The drawing buffer and the projection follow every change of the canvas's size and of the
// device pixel ratio.
// The body's data-fullscreen="input" (the scene page) makes a click or a key go full screen.
// Without WebGL2, or once the scene is gone for good, showNoScene puts the element
// #velmora-fallback (still picture and words) in its place. A lost context is waited for, with a
// notice (.scene-lost) over the canvas, its clock held meanwhile, and drawn on again. The page's
// words are in its own language (the html element's lang). The html element's data-scene says
// where the scene stands: "starting", "running", "lost", "refused" or "unavailable".
"use strict";

(function () {
  const canvas = document.getElementById("velmora-scene");
  const root = document.documentElement;
  const options = new URLSearchParams(location.search);
  // The longest frame link: some seconds of stepping at the 100,000 to 250,000 frames a second
  // that one core steps (the frames of 2 h 18 min at 60 fps).
  const FRAMES_AT_MOST = 500000;
  const FPS_AT_MOST = 1000;
  const FRAMES_PER_SLICE = 2000;  // some 16 ms of stepping; the page answers between slices
  const STILL_FRAME = 600;        // the moment of images/scene.png: ten seconds in at 60 fps
  const STILL_FPS = 60;
  let stopDrawing = function () {};  // the live loop's end, once it runs
  const shown = { firstFrame: false, lost: false };  // what data-scene says while the scene is up

  function showState() {
    root.dataset.scene = shown.lost ? "lost" : shown.firstFrame ? "running" : "starting";
  }

  // The page's "no scene" state: the still and the words in the scene's place and nothing drawn
  // any more. For a browser without WebGL2 and for a scene whose context is gone for good.
  function showNoScene(reason) {
    stopDrawing();
    canvas.hidden = true;
    const fallback = document.getElementById("velmora-fallback");
    if (fallback) fallback.hidden = false;
    const button = document.querySelector(".scene-motion");
    if (button) button.hidden = true;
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

  // A box of the page's words in the page's language: `texts` maps lang to text.
  function wordsBox(className, role, texts) {
    const box = document.createElement("div");
    box.className = className;
    box.setAttribute("role", role);
    const line = document.createElement("p");
    line.textContent = texts[root.lang] || texts.en;
    box.appendChild(line);
    return box;
  }

  // While the context is lost the page says so over the canvas, which the browser then shows as
  // broken; the loss's default is prevented, so that the browser gives the context back.
  function lossNotice() {
    const notice = wordsBox("scene-lost", "status", {
      en: "The scene has lost its drawing context. It goes on when the browser gives it back.",
      ja: "場面の描画コンテキストが失われました。ブラウザーが戻すと続きから動きます。",
    });
    notice.hidden = true;
    canvas.insertAdjacentElement("afterend", notice);
    return notice;
  }

  // `restore()` makes the drawing again on the context given back; false when it cannot, and the
  // page then shows its still in the scene's place. `hold(lost)` holds the drawing and the clock.
  function keepThroughLoss(restore, hold) {
    const notice = lossNotice();
    canvas.addEventListener("webglcontextlost", function (event) {
      event.preventDefault();
      notice.hidden = false;
      shown.lost = true;
      showState();
      hold(true);
    });
    canvas.addEventListener("webglcontextrestored", function () {
      notice.hidden = true;
      if (!restore()) {
        showNoScene("context-lost");
        return;
      }
      shown.lost = false;
      showState();
      hold(false);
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

  // After any change of the canvas's size or of the device pixel ratio (a resize, full screen, a
  // turned phone, a zoom) the drawing buffer and the projection take the new shape, and a frame
  // already drawn is drawn again (a new size clears the buffer; a held scene would stay black).
  function followSize(scene, page, drawn) {
    const refit = function () {
      if (canvas.hidden || !fitCanvas()) return;
      scene._velmora_resize(page, canvas.width, canvas.height);
      if (drawn()) scene._velmora_redraw(page);
    };
    window.addEventListener("resize", refit);
    if (window.ResizeObserver) new ResizeObserver(refit).observe(canvas);
    const watchRatio = function () {
      const ratio = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
      ratio.addEventListener("change", function () {
        refit();
        watchRatio();
      }, { once: true });
    };
    watchRatio();
  }

  function markFirstFrame() {
    if (root.dataset.firstFrameMs === undefined) {
      root.dataset.firstFrameMs = performance.now().toFixed(1);  // since the page was asked for
      shown.firstFrame = true;
      showState();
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

  // A message of the scene page over the scene: `texts` maps lang to text.
  function pageMessage(role, texts) {
    return document.body.appendChild(wordsBox("scene-message", role, texts));
  }

  function nextTask(callback) {
    const channel = new MessageChannel();
    channel.port1.onmessage = function () {
      channel.port1.close();
      callback();
    };
    channel.port2.postMessage(null);
  }

  // The frame link's values, or the words that refuse it: each value in plain digits and within
  // its bounds (fps 60 when not given), never replaced by another.
  function frameLink() {
    const frameText = options.get("frame"), fpsText = options.has("fps") ? options.get("fps") : "60";
    const fps = /^[0-9]+([.][0-9]+)?$/.test(fpsText) ? Number(fpsText) : NaN;
    const frame = /^[0-9]+$/.test(frameText) ? Number(frameText) : NaN;
    if (!(fps > 0 && fps <= FPS_AT_MOST)) {
      return { refused: {
        en: "fps=" + fpsText + " is not a frame rate this page draws at: it takes a number " +
            "above 0 and at most " + FPS_AT_MOST + " frames a second, in digits.",
        ja: "fps=" + fpsText + " はこのページが描けるフレームレートではありません。" +
            "毎秒 0 コマより多く " + FPS_AT_MOST + " コマまでの数を数字で書きます。",
      } };
    }
    if (!(frame >= 1 && frame <= FRAMES_AT_MOST)) {
      return { refused: {
        en: "frame=" + frameText + " is not a frame this page draws: it draws the frames from 1 " +
            "to " + FRAMES_AT_MOST + ", given as a whole number in digits.",
        ja: "frame=" + frameText + " はこのページが描けるコマではありません。1 から " +
            FRAMES_AT_MOST + " までのコマを整数で書きます。",
      } };
    }
    return { frame: frame, fps: fps };
  }

  // ?frame=N&fps=F: frames 1 to N stepped in slices, one slice a task, and frame N drawn; a link
  // frameLink refuses draws nothing and says why.
  function drawFixedFrame(scene, page, whenDrawn) {
    const link = frameLink();
    if (link.refused) {
      pageMessage("alert", link.refused);
      root.dataset.scene = "refused";
      return;
    }
    const frame = link.frame, fps = link.fps;
    let next = 1, progress = null;
    const slice = function () {
      const to = Math.min(frame, next + FRAMES_PER_SLICE - 1);
      if (!scene._velmora_fixed_frames(page, next, to, fps, to === frame ? 1 : 0)) return;
      next = to + 1;
      root.dataset.framesStepped = String(to);
      if (to < frame) {
        if (!progress && to >= 50 * FRAMES_PER_SLICE) {  // a wait worth a word
          progress = pageMessage("status", { en: "" });
        }
        if (progress) {
          const share = Math.floor(100 * to / frame) + " %";
          progress.firstChild.textContent = root.lang === "ja"
              ? "コマ " + frame + " まで進めています: " + share
              : "Stepping to frame " + frame + ": " + share;
        }
        nextTask(slice);
        return;
      }
      if (progress) progress.remove();
      markFirstFrame();
      root.dataset.frameDrawn = String(frame);
      whenDrawn();
    };
    slice();
  }

  // What keeps the live scene from drawing: "out-of-view", "page-hidden", "visitor" (paused),
  // "context-lost". It draws, and its clock runs, only while nothing holds it.
  function liveMotion(scene, page, step) {
    const holds = new Set();
    let frameAsked = false, ended = false;
    const ask = function () {
      if (frameAsked || ended || holds.size) return;
      frameAsked = true;
      requestAnimationFrame(loop);
    };
    const loop = function () {
      frameAsked = false;
      if (ended || holds.size) return;
      if (step()) ask();
      else ended = true;
    };
    return {
      set: function (reason, held) {
        if (held) {
          if (!holds.size) scene._velmora_hold_clock(page, 1);
          holds.add(reason);
        } else if (holds.delete(reason) && !holds.size) {
          scene._velmora_hold_clock(page, 0);
          ask();
        }
      },
      start: loop,  // the first frame at once, the rest at the browser's frames
      stop: function () { ended = true; },
    };
  }

  function holdWhileUnseen(motion) {
    const visibility = function () { motion.set("page-hidden", document.hidden); };
    document.addEventListener("visibilitychange", visibility);
    visibility();
    if (window.IntersectionObserver) {
      new IntersectionObserver(function (entries) {
        motion.set("out-of-view", !entries[entries.length - 1].isIntersecting);
      }).observe(canvas);
    }
  }

  // The pause/play button: its text (and so its accessible name) says what a press does.
  function motionButton(button, motion, startPaused) {
    const show = function (paused) {
      motion.set("visitor", paused);
      button.dataset.motion = paused ? "paused" : "playing";
    };
    show(startPaused);
    button.hidden = false;
    button.addEventListener("click", function () {
      show(button.dataset.motion !== "paused");
    });
    const reduced = matchMedia("(prefers-reduced-motion: reduce)");
    reduced.addEventListener("change", function () {
      if (reduced.matches) show(true);
    });
  }

  function run(scene) {
    fitCanvas();
    const fixed = options.has("frame");
    const page = scene._velmora_start(canvas.width, canvas.height, fixed ? 1 : 0);
    if (!page) {
      showNoScene("no-context");
      return;
    }
    let motion = null;  // the live scene's, once it runs
    keepThroughLoss(function () { return scene._velmora_restore(page) === 1; },
                    function (lost) { if (motion) motion.set("context-lost", lost); });
    let drawn = false;
    followSize(scene, page, function () { return drawn; });
    if (fixed) {
      drawFixedFrame(scene, page, function () { drawn = true; });
      return;
    }
    const countFrame = options.has("showfps") ? frameRateReadout() : null;
    const step = function () {
      if (fitCanvas()) scene._velmora_resize(page, canvas.width, canvas.height);
      const going = scene._velmora_frame(page);
      drawn = true;
      markFirstFrame();
      if (countFrame) countFrame();
      return going;
    };
    if (options.has("bench")) {
      benchmark(step, parseFloat(options.get("bench")) || 5);
      return;
    }
    motion = liveMotion(scene, page, step);
    stopDrawing = motion.stop;
    const button = document.querySelector(".scene-motion");
    if (button) {
      const startPaused = matchMedia("(prefers-reduced-motion: reduce)").matches;
      if (startPaused) {
        scene._velmora_fixed_frames(page, 1, STILL_FRAME, STILL_FPS, 1);
        drawn = true;
        markFirstFrame();
      }
      motionButton(button, motion, startPaused);
    }
    holdWhileUnseen(motion);
    motion.start();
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
    showNoScene("no-module");
    return;
  }
  // The module first, then the context: made while the page's thread is free, the module is
  // ready in a few tens of milliseconds, where a context made first would hold the thread (and
  // with it the module) for as long as the browser takes to start its graphics.
  VelmoraScene().then(function (scene) {
    if (!makeContext(options.has("frame"))) {
      showNoScene("no-webgl2");
      return;
    }
    run(scene);
  }, function () { showNoScene("no-module"); });
})();
