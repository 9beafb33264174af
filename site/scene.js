// The page's side of the scene on canvas#velmora-scene: where the scene runs, what the visitor
// sees of it and what holds it. Where the browser offers an OffscreenCanvas to a worker, the
// scene runs in one (scene_worker.js), so that the page's thread never waits for the browser's
// graphics; elsewhere it runs here. Both run scene_run.js, which this page tells the holds and
// the canvas's size, and which tells this page what happens.
// Page address options:
//   ?frame=N&fps=F  draws exactly frame N and stops, like the still tool (scene_link.js); a link
//                   it refuses is answered with a message in the middle of the page.
//   ?showfps=1      shows the frame rate in a corner, like velmora -fps
//   ?bench=S        draws for S seconds and records the frame rate (the benchmark)
// The live scene draws only while it is in view, the page is shown and the visitor has not paused
// it; meanwhile its clock stands still, so that it goes on from where it stood. A button
// .scene-motion pauses and plays it; where the visitor asks for reduced motion, the page starts
// paused on the still (frame 600 at 60 fps, the moment of images/scene.png). The home page shows
// its button always, the scene page (data-when="reduced-motion") only under reduced motion.
// The drawing buffer and the projection follow every change of the canvas's size and of the
// device pixel ratio. The body's data-fullscreen="input" (the scene page) makes a click or a key
// go full screen. Without WebGL2, or once the scene is gone for good, the element
// #velmora-fallback (still picture and words) takes its place. A lost context is waited for, with
// a notice (.scene-lost) over the canvas. The page's words are in its own language (the html
// element's lang). The html element's data-scene says where the scene stands: "starting",
// "running", "lost", "refused" or "unavailable".
"use strict";

(function () {
  const root = document.documentElement;
  const options = new URLSearchParams(location.search);
  const STEPS_WORTH_A_WORD = 100000;  // a frame link this far from its frame says how far it is
  // The worker's script lies beside this one (the site's scripts load each other by addresses
  // relative to their own).
  const WORKER = new URL("scene_worker.js", document.currentScript ? document.currentScript.src
                                                                    : location.href).href;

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

  // A message of the scene page over the scene.
  function pageMessage(role, texts) {
    return document.body.appendChild(wordsBox("scene-message", role, texts));
  }

  // While the context is lost the page says so over the canvas, which the browser then shows as
  // broken.
  function lossNotice(canvas) {
    const notice = wordsBox("scene-lost", "status", {
      en: "The scene has lost its drawing context. It goes on when the browser gives it back.",
      ja: "場面の描画コンテキストが失われました。ブラウザーが戻すと続きから動きます。",
    });
    notice.hidden = true;
    canvas.insertAdjacentElement("afterend", notice);
    return notice;
  }

  // The drawing buffer in device pixels, for a sharp picture on dense screens.
  function deviceSize(canvas) {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    return [Math.max(1, Math.round(box.width * ratio)),
            Math.max(1, Math.round(box.height * ratio))];
  }

  // After any change of the canvas's size or of the device pixel ratio (a resize, full screen, a
  // turned phone, a zoom) `resize` is given the drawing buffer's new size.
  function followSize(canvasNow, resize) {
    let size = deviceSize(canvasNow());
    const refit = function () {
      const canvas = canvasNow();
      if (canvas.hidden) return;
      const now = deviceSize(canvas);
      if (now[0] === size[0] && now[1] === size[1]) return;
      size = now;
      resize(size[0], size[1]);
    };
    window.addEventListener("resize", refit);
    const observer = window.ResizeObserver ? new ResizeObserver(refit) : null;
    const watchRatio = function () {
      const ratio = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
      ratio.addEventListener("change", function () {
        refit();
        watchRatio();
      }, { once: true });
    };
    watchRatio();
    return {
      size: function () { return size; },
      observe: function (canvas) { if (observer) observer.observe(canvas); },
      forget: function (canvas) { if (observer) observer.unobserve(canvas); },
    };
  }

  // The scene on this page's thread.
  function sceneHere(canvas, job, holds, tell) {
    const run = velmoraSceneRun(canvas, job, tell);
    Object.keys(holds).forEach(function (reason) { run.hold(reason, holds[reason]); });
    if (typeof VelmoraScene !== "function") {
      tell({ kind: "gone", reason: "no-module" });
    } else {
      VelmoraScene().then(run.begin, function () { tell({ kind: "gone", reason: "no-module" }); });
    }
    return { hold: run.hold, resize: run.resize, end: function () {} };
  }

  // The scene in a worker, given the canvas; its holds and sizes go there as messages.
  function sceneInWorker(canvas, job, holds, tell) {
    const worker = new Worker(WORKER);
    const offscreen = canvas.transferControlToOffscreen();
    worker.onmessage = function (event) { tell(event.data); };
    worker.onerror = function () { tell({ kind: "gone", reason: "no-module" }); };
    worker.postMessage({ start: { canvas: offscreen, job: job, holds: holds } }, [offscreen]);
    return {
      hold: function (reason, held) { worker.postMessage({ hold: reason, held: held }); },
      resize: function (width, height) { worker.postMessage({ size: [width, height] }); },
      end: function () { worker.terminate(); },
    };
  }

  function offersWorkerCanvas(canvas) {
    return typeof Worker === "function" && typeof canvas.transferControlToOffscreen === "function";
  }

  function fullScreenOnInput() {
    const onButton = function (event) {
      return event.target && event.target.closest && event.target.closest(".scene-motion");
    };
    const enter = function () {
      if (!document.fullscreenElement && root.requestFullscreen) {
        root.requestFullscreen().catch(function () {});
      }
    };
    document.addEventListener("click", function (event) {
      if (!onButton(event)) enter();
    });
    document.addEventListener("keydown", function (event) {
      if (event.key === "Escape") {
        if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      } else if (event.key !== "Tab" && !onButton(event)) {  // Tab only moves to the button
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

  // What the address asks for, or null for a frame link refused (and said so).
  function jobOfAddress(button) {
    if (options.has("frame")) {
      const link = velmoraFrameLink.read(options);
      if (!link.refused) return { frame: link.frame, fps: link.fps };
      pageMessage("alert", link.refused);
      root.dataset.scene = "refused";
      return null;
    }
    if (options.has("bench")) return { bench: parseFloat(options.get("bench")) || 5 };
    const reduced = matchMedia("(prefers-reduced-motion: reduce)").matches;
    return { live: true, stillFirst: reduced && !!button, showRate: options.has("showfps") };
  }

  // The pause/play button: its text (and so its accessible name) says what a press does.
  function motionButton(button, hold, startPaused) {
    const onlyReduced = button.dataset.when === "reduced-motion";
    const show = function (paused) {
      hold("visitor", paused);
      button.dataset.motion = paused ? "paused" : "playing";
      if (paused || !onlyReduced) button.hidden = false;
    };
    show(startPaused);
    button.addEventListener("click", function () {
      show(button.dataset.motion !== "paused");
    });
    const reduced = matchMedia("(prefers-reduced-motion: reduce)");
    reduced.addEventListener("change", function () {
      if (reduced.matches) show(true);
    });
  }

  function readout() {
    const box = document.createElement("div");
    box.className = "fps-readout";
    box.setAttribute("aria-hidden", "true");
    box.textContent = "-- fps";
    return document.body.appendChild(box);
  }

  function start() {
    let canvas = document.getElementById("velmora-scene");
    if (!canvas) return;
    if (document.body.dataset.fullscreen === "input") fullScreenOnInput();
    const button = document.querySelector(".scene-motion");
    const job = jobOfAddress(button);
    if (!job) return;
    root.dataset.scene = "starting";
    const shown = { firstFrame: false, lost: false, gone: false };
    const showState = function () {
      if (!shown.gone) {
        root.dataset.scene = shown.lost ? "lost" : shown.firstFrame ? "running" : "starting";
      }
    };
    const notice = lossNotice(canvas);
    const rate = job.showRate ? readout() : null;
    const held = { "page-hidden": !!job.live && document.hidden,
                   visitor: !!job.stillFirst };
    let progress = null, scene = null;

    // The page's "no scene" state: the still and the words in the scene's place and nothing
    // drawn any more.
    const showNoScene = function (reason) {
      if (scene) scene.end();
      shown.gone = true;
      canvas.hidden = true;
      notice.hidden = true;
      const fallback = document.getElementById("velmora-fallback");
      if (fallback) fallback.hidden = false;
      if (button) button.hidden = true;
      root.dataset.scene = "unavailable";
      root.dataset.sceneReason = reason;
    };

    const told = function (message) {
      switch (message.kind) {
        case "first-frame":
          root.dataset.firstFrameMs = performance.now().toFixed(1);  // since the page was asked for
          shown.firstFrame = true;
          showState();
          break;
        case "stepped":
          root.dataset.framesStepped = String(message.frames);
          if (message.frames < job.frame && message.frames >= STEPS_WORTH_A_WORD) {
            if (!progress) progress = pageMessage("status", { en: "" });
            progress.firstChild.textContent =
                velmoraFrameLink.progress(job.frame, message.frames)[root.lang === "ja" ? "ja" : "en"];
          }
          break;
        case "drawn":
          if (progress) progress.remove();
          root.dataset.frameDrawn = String(message.frame);
          break;
        case "lost":
          notice.hidden = false;
          shown.lost = true;
          showState();
          break;
        case "restored":
          notice.hidden = true;
          shown.lost = false;
          showState();
          break;
        case "rate":
          rate.textContent = message.fps.toFixed(1) + " fps";
          break;
        case "bench":
          root.dataset.benchFps = message.fps.toFixed(1);
          break;
        case "gone":
          if (message.reason === "no-webgl2" && scene.inWorker) {
            startHere();  // a worker without WebGL2: the page's thread may still have it
          } else {
            showNoScene(message.reason);
          }
          break;
      }
    };

    const size = followSize(function () { return canvas; },
                            function (width, height) { scene.resize(width, height); });
    const hold = function (reason, on) {
      held[reason] = on;
      scene.hold(reason, on);
    };
    const inView = job.live && window.IntersectionObserver ? new IntersectionObserver(
        function (entries) { hold("out-of-view", !entries[entries.length - 1].isIntersecting); })
        : null;
    const fit = function () {
      canvas.width = size.size()[0];
      canvas.height = size.size()[1];
    };
    // The page's thread instead of a worker: a fresh canvas in the handed-over one's place.
    const startHere = function () {
      scene.end();
      const fresh = canvas.cloneNode(false);
      size.forget(canvas);
      if (inView) inView.unobserve(canvas);
      canvas.replaceWith(fresh);
      canvas = fresh;
      size.observe(canvas);
      if (inView) inView.observe(canvas);
      fit();
      scene = sceneHere(canvas, job, held, told);
    };
    fit();
    size.observe(canvas);
    if (offersWorkerCanvas(canvas)) {
      scene = sceneInWorker(canvas, job, held, told);
      scene.inWorker = true;
    } else {
      scene = sceneHere(canvas, job, held, told);
    }
    if (!job.live) return;
    if (button) motionButton(button, hold, job.stillFirst);
    document.addEventListener("visibilitychange", function () {
      hold("page-hidden", document.hidden);
    });
    if (inView) inView.observe(canvas);
  }

  start();
})();
