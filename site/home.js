// The home page's language switch: each language is a page of its own (index.html, index.ja.html);
// the one chosen here is remembered, so that the next visit from elsewhere starts in it.
"use strict";

(function () {
  const root = document.documentElement;
  root.dataset.lang = root.lang;  // the page's language, for the scripts and style that ask it
  document.querySelectorAll("a[data-language]").forEach(function (link) {
    link.addEventListener("click", function () {
      try {
        localStorage.setItem("velmora-language", link.dataset.language);
      } catch (e) {
        // no storage: the choice lasts for this visit's addresses
      }
    });
  });
})();
