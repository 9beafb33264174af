// The scene's module driven on its canvas, in the page's thread or in a worker alike: the context
// made, the live frames at the browser's frames (in a worker, 60 a second) with the clock
// standing still while anything holds them, a fixed frame stepped in slices, the drawing
// buffer's size, a lost context waited for and drawn on again. What happens is told to `tell` as
// small messages ({kind: ...}) that the page turns into what the visitor sees; nothing here
// touches the page's document.
//   const run = velmoraSceneRun(canvas, job, tell);  // job: { frame, fps } or { live, stillFirst,
//                                                    //   showRate } or { bench: seconds }
//   run.hold(reason, held); run.resize(width, height);  // at any time, also before begin
//   run.begin(scene);                                    // once the module is ready
// Kinds told: "first-frame", "stepped" (frames), "drawn" (frame), "lost", "restored",
// "gone" (reason: "no-webgl2", "no-context", "context-lost"), "rate" (fps, once a second with
// showRate), "bench" (fps).
"use strict";

self.velmoraSceneRun = (function () {
  const FRAMES_PER_SLICE = 2000;  // some 10 ms of stepping; the thread answers between slices
  const STILL_FRAME = 600;        // the moment of images/scene.png: ten seconds in at 60 fps
  const STILL_FPS = 60;
  const FRAME_MS = 1000 / 60;

  // What asks for the next frame: the browser's frames on the page's thread. In a worker, a timer
  // of the run's own at 60 frames a second: in Chromium a canvas drawn at a worker's
  // requestAnimationFrame grows the page's process by some 10 MB an hour, one drawn at a timer's
  // levels off. A late frame moves the next ones on rather than hurrying to catch up.
  function framePacer() {
    if (typeof WorkerGlobalScope === "undefined" && self.requestAnimationFrame) {
      return function (callback) { self.requestAnimationFrame(callback); };
    }
    let due = 0;
    return function (callback) {
      const now = performance.now();
      due = Math.max(due + FRAME_MS, now);
      setTimeout(callback, due - now);
    };
  }

  function nextTask(callback) {
    const channel = new MessageChannel();
    channel.port1.onmessage = function () {
      channel.port1.close();
      callback();
    };
    channel.port2.postMessage(null);
  }

  // The scene's context, made on the canvas itself with the attributes the module's start asks
  // for (which is then handed this one): the test for WebGL2 without a second context.
  function makeContext(canvas, still) {
    try {
      return canvas.getContext("webgl2", {
        alpha: false, depth: true, stencil: false, antialias: false,
        premultipliedAlpha: true, preserveDrawingBuffer: still,
      });
    } catch (e) {
      return null;
    }
  }

  // Once a second, the frames drawn in it as a rate.
  function rateCounter(tell) {
    let periodStart = performance.now(), frames = 0;
    return function countFrame() {
      frames += 1;
      const now = performance.now();
      if (now - periodStart >= 1000) {
        tell({ kind: "rate", fps: frames * 1000 / (now - periodStart) });
        periodStart = now;
        frames = 0;
      }
    };
  }

  return function velmoraSceneRun(canvas, job, tell) {
    const holds = new Set();  // "out-of-view", "page-hidden", "visitor", "context-lost"
    let scene = null, page = 0, context = null, drawn = false, ended = false, frameAsked = false;
    let countFrame = null;
    const nextFrame = framePacer();

    const gone = function (reason) {
      ended = true;
      tell({ kind: "gone", reason: reason });
    };

    // After the first frame, not before: the shaders' build is asked about only once its answer
    // no longer keeps that frame waiting. A context lost meanwhile cannot answer; the restore
    // builds them again and asks then.
    const firstFrameDrawn = function () {
      if (drawn) return true;
      drawn = true;
      if (!context.isContextLost() && !scene._velmora_built(page)) {
        gone("no-context");
        return false;
      }
      tell({ kind: "first-frame" });
      return true;
    };

    // A live frame makes no object outside the module's memory: a scene shown all night must
    // not grow the page.
    const loop = function () {
      frameAsked = false;
      if (ended || holds.size) return;
      if (!scene._velmora_frame(page)) {
        ended = true;
        return;
      }
      if (!firstFrameDrawn()) return;
      if (countFrame) countFrame();
      ask();
    };
    const ask = function () {
      if (frameAsked || ended || holds.size || !scene) return;
      frameAsked = true;
      nextFrame(loop);
    };

    const hold = function (reason, held) {
      const wasHeld = holds.size > 0;
      if (held) holds.add(reason);
      else holds.delete(reason);
      if (!page || wasHeld === holds.size > 0) return;
      scene._velmora_hold_clock(page, holds.size ? 1 : 0);
      if (!holds.size && job.live) ask();
    };

    // Frames 1 to `frame` stepped in slices, one slice a task, and the last one drawn.
    const stepTo = function (frame, fps) {
      let next = 1;
      const slice = function () {
        if (ended) return;
        const to = Math.min(frame, next + FRAMES_PER_SLICE - 1);
        if (!scene._velmora_fixed_frames(page, next, to, fps, to === frame ? 1 : 0)) return;
        next = to + 1;
        tell({ kind: "stepped", frames: to });
        if (to < frame) {
          nextTask(slice);
          return;
        }
        if (firstFrameDrawn()) tell({ kind: "drawn", frame: frame });
      };
      slice();
    };

    // Frames presented one after another for `seconds`, the rate told at the end. On the page's
    // thread of a browser started without its frame-rate limit the frames come back to back.
    const bench = function (seconds) {
      let frames = 0, start = 0;
      const benchLoop = function () {
        const now = performance.now();
        scene._velmora_frame(page);
        firstFrameDrawn();
        frames += 1;
        if (frames === 1) start = now;
        if (now - start < seconds * 1000) nextFrame(benchLoop);
        else tell({ kind: "bench", fps: (frames - 1) * 1000 / (now - start) });
      };
      nextFrame(benchLoop);
    };

    // The context's loss is prevented, so that the browser gives it back; meanwhile the clock
    // stands still.
    canvas.addEventListener("webglcontextlost", function (event) {
      event.preventDefault();
      hold("context-lost", true);
      tell({ kind: "lost" });
    });
    canvas.addEventListener("webglcontextrestored", function () {
      if (!page || scene._velmora_restore(page) !== 1) {
        gone("context-lost");
        return;
      }
      tell({ kind: "restored" });
      hold("context-lost", false);
    });

    return {
      hold: hold,
      // The drawing buffer and the projection take the new shape, and a frame already drawn is
      // drawn again (a new size clears the buffer; a held scene would stay black).
      resize: function (width, height) {
        if (canvas.width === width && canvas.height === height) return;
        canvas.width = width;
        canvas.height = height;
        if (!page) return;
        scene._velmora_resize(page, width, height);
        if (drawn && !ended) scene._velmora_redraw(page);
      },
      begin: function (module) {
        context = makeContext(canvas, job.frame !== undefined);
        if (!context) {
          gone("no-webgl2");
          return;
        }
        scene = module;
        page = scene._velmora_start(canvas.width, canvas.height, job.frame !== undefined ? 1 : 0);
        if (!page) {
          gone("no-context");
          return;
        }
        if (job.frame !== undefined) {
          stepTo(job.frame, job.fps);
          return;
        }
        if (job.bench) {
          bench(job.bench);
          return;
        }
        if (job.showRate) countFrame = rateCounter(tell);
        if (job.stillFirst) {
          scene._velmora_fixed_frames(page, 1, STILL_FRAME, STILL_FPS, 1);
          if (!firstFrameDrawn()) return;
        }
        if (holds.size) scene._velmora_hold_clock(page, 1);
        loop();  // the first frame at once, the rest at the browser's frames
      },
    };
  };
})();
