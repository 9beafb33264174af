// The page of the visitor's language, for one who comes from another site or from nowhere: the
// language chosen before on this site, else the browser's first one (Japanese for ja-*, English,
// this page's, for the rest). Within the site the address followed is the one meant.
(function () {
  var here = location.origin;
  if (document.referrer && document.referrer.indexOf(here + "/") === 0) return;
  var chosen = null;
  try {
    chosen = localStorage.getItem("velmora-language");
  } catch (e) {
    // no storage: the browser's language decides
  }
  var first = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  var language = chosen || (first.toLowerCase().indexOf("ja") === 0 ? "ja" : "en");
  if (language === "ja") location.replace("@JA@" + location.search + location.hash);
})();
