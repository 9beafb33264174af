// The scene page's frame link, ?frame=N&fps=F: frame N at the clock reading N / F seconds, as
// the still tool draws it. N is a whole number from 1 to FRAMES_AT_MOST, F a number above 0 and
// at most FPS_AT_MOST (60 when not given), both in plain digits; anything else is refused with
// words in the page's language, never replaced by another value.
"use strict";

const velmoraFrameLink = (function () {
  // The longest frame link: some seconds of stepping at the 100,000 to 250,000 frames a second
  // that one core steps (the frames of 2 h 18 min at 60 fps).
  const FRAMES_AT_MOST = 500000;
  const FPS_AT_MOST = 1000;

  function refusedRate(text) {
    return {
      en: "fps=" + text + " is not a frame rate this page draws at: it takes a number above 0 " +
          "and at most " + FPS_AT_MOST + " frames a second, in digits.",
      ja: "fps=" + text + " はこのページが描けるフレームレートではありません。" +
          "毎秒 0 コマより多く " + FPS_AT_MOST + " コマまでの数を数字で書きます。",
    };
  }

  function refusedFrame(text) {
    return {
      en: "frame=" + text + " is not a frame this page draws: it draws the frames from 1 to " +
          FRAMES_AT_MOST + ", given as a whole number in digits.",
      ja: "frame=" + text + " はこのページが描けるコマではありません。1 から " + FRAMES_AT_MOST +
          " までのコマを整数で書きます。",
    };
  }

  return {
    // { frame, fps } of the address's options, or { refused: texts by language }.
    read: function (options) {
      const frameText = options.get("frame");
      const fpsText = options.has("fps") ? options.get("fps") : "60";
      const fps = /^[0-9]+([.][0-9]+)?$/.test(fpsText) ? Number(fpsText) : NaN;
      const frame = /^[0-9]+$/.test(frameText) ? Number(frameText) : NaN;
      if (!(fps > 0 && fps <= FPS_AT_MOST)) return { refused: refusedRate(fpsText) };
      if (!(frame >= 1 && frame <= FRAMES_AT_MOST)) return { refused: refusedFrame(frameText) };
      return { frame: frame, fps: fps };
    },
    // How far the stepping to `frame` has come.
    progress: function (frame, stepped) {
      const share = Math.floor(100 * stepped / frame) + " %";
      return { en: "Stepping to frame " + frame + ": " + share,
               ja: "コマ " + frame + " まで進めています: " + share };
    },
  };
})();
