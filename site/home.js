// The home page's language: ?lang=ja|en, else the one chosen before, else the browser's first
// language (Japanese for ja-*, English for the rest). The two buttons switch it.
"use strict";

(function () {
  const root = document.documentElement;
  const titles = {
    ja: "Velmora — 星と球のスクリーンセーバー",
    en: "Velmora — a screensaver of stars and spheres",
  };

  function remembered() {
    try {
      return localStorage.getItem("velmora-language");
    } catch (e) {
      return null;
    }
  }

  function browserLanguage() {
    const first = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
    return first.toLowerCase().startsWith("ja") ? "ja" : "en";
  }

  function show(language) {
    root.lang = language;
    root.dataset.lang = language;
    document.title = titles[language];
    document.querySelectorAll(".languages button").forEach(function (button) {
      button.setAttribute("aria-pressed", button.dataset.language === language ? "true" : "false");
    });
  }

  const asked = new URLSearchParams(location.search).get("lang");
  const start = asked === "ja" || asked === "en" ? asked : remembered() || browserLanguage();
  show(start === "ja" ? "ja" : "en");
  document.querySelectorAll(".languages button").forEach(function (button) {
    button.addEventListener("click", function () {
      show(button.dataset.language);
      try {
        localStorage.setItem("velmora-language", button.dataset.language);
      } catch (e) {
        // no storage: the choice lasts for this page
      }
    });
  });
})();
