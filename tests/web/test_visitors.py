"""The pages as other visitors meet them, in headless Chromium: with JavaScript off (one language
each, the still in the scene's place, the switch leading between them, Escape said as the way out
of the screensaver), on a phone (the downloads readable at 360 px, the scene
framed as on a monitor in portrait), the Japanese page's code (a backslash, not a yen sign), and
what other sites and programs read of a page (description, card, languages, SHA256SUMS as text)."""

import base64
import io
import json
import os
import re
import subprocess

from PIL import Image, ImageChops, ImageStat

import pixels
from browser import (PUBLIC_URL, SITE, VELMORA_STILL, WORK, check, chromium, fetch, run_tests,
                     static_server)

JAPANESE = re.compile(r"[\u3040-\u30ff\u4e00-\u9fff]")
SWITCH_LABEL = "日本語"  # the link to the Japanese page, on the English page too
# (page, its language, what it says it is)
PAGES = [("index.html", "en", "Velmora is a screensaver"),
         ("index.ja.html", "ja", "Velmora はスクリーンセーバーです"),
         ("scene.html", "en", "a still of it"),
         ("scene.ja.html", "ja", "場面の静止画")]
# How a Windows user ends the screensaver, on the home page of each language.
ESCAPE = {"index.html": ["press Escape to end the running screensaver",
                         "Moving the mouse does not end it"],
          "index.ja.html": ["Esc キーで終わります", "マウスを動かしても"]}
# The sentences of a page: its headings, paragraphs, list items and captions as shown.
SENTENCES = """[...document.querySelectorAll('h2, h3, p, li, figcaption')]
    .filter(e => e.getClientRects().length).map(e => e.innerText.trim())
    .filter(t => t.length > 20)"""


def screenshot(page, clip=None):
    params = {"format": "png"}
    if clip:
        params["clip"] = {**clip, "scale": 1}
    data = page.call("Page.captureScreenshot", **params)["data"]
    return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def shown_text(page):
    return page.evaluate("document.body.innerText")


def test_without_javascript_each_page_is_one_language_and_shows_the_still():
    with Image.open(os.path.join(SITE, "images", "scene.png")) as still:
        still = still.convert("RGB")
    with static_server(SITE) as base, chromium() as page:
        page.call("Emulation.setScriptExecutionDisabled", value=True)
        english_lines = {}
        for name, language, says in PAGES:
            page.open(base + name, 1024, 768)
            shot = screenshot(page)
            shot.save(os.path.join(WORK, f"no-script-{name}.png"))
            text = shown_text(page)
            check(says in text, f"{name}: does not say {says!r}: {text[:200]!r}")
            for words in ESCAPE.get(name, ()):
                check(words in text, f"{name}: does not say {words!r}")
            if name.startswith("index"):
                twin = name.replace(".ja.", ".") if language == "ja" else \
                    name.replace(".html", ".ja.html")
                switch = page.evaluate("document.querySelector('a[data-language]:not("
                                       "[aria-current])').getAttribute('href')")
                check(switch == twin, f"{name}: the language switch leads to {switch}")
            if language == "en":
                english_lines[name] = page.evaluate(SENTENCES)
                stray = JAPANESE.findall(text.replace(SWITCH_LABEL, ""))
                check(not stray, f"{name}: Japanese on the English page: {''.join(stray)[:40]}")
            else:
                twin = name.replace(".ja.", ".")
                stray = [line for line in english_lines[twin] if line in text]
                check(not stray, f"{name}: English on the Japanese page: {stray[:2]}")
            # The first picture on the screen is the still, where the scene would move.
            box = page.evaluate("""(() => {
              const img = [...document.images].find(i => i.getBoundingClientRect().width > 0);
              const r = img.getBoundingClientRect();
              return [img.getAttribute('src'), r.left, r.top, r.width, r.height];
            })()""")
            src, left, top, width, height = box
            check(src.endswith("/images/scene.png"), f"{name}: the first picture shown is {src}")
            check(0 <= left and 0 <= top and left + width <= 1024 and top + height <= 768
                  and width >= 320, f"{name}: the still is not on the first screen: {box}")
            seen = shot.crop((round(left), round(top), round(left + width), round(top + height)))
            expected = still.resize(seen.size, Image.Resampling.BILINEAR)
            difference = sum(ImageStat.Stat(ImageChops.difference(seen, expected)).mean) / 3
            check(difference < 4, f"{name}: the still's place differs from the still by "
                                  f"{difference:.1f} levels on average")
            # Nothing black stands above it where the scene would be.
            check(page.evaluate("""[...document.querySelectorAll('canvas')]
                .every(c => c.getBoundingClientRect().height === 0)"""),
                  f"{name}: the scene's empty canvas is shown")


def lines_of(page, selector, text=None):
    """The number of lines each shown element of selector (holding text, if given) takes."""
    return page.evaluate(f"""[...document.querySelectorAll({json.dumps(selector)})]
      .filter(e => e.getClientRects().length &&
                   ({json.dumps(text)} === null || e.textContent === {json.dumps(text)}))
      .map(e => {{ const r = document.createRange(); r.selectNodeContents(e);
                   return new Set([...r.getClientRects()].map(x => Math.round(x.bottom))).size; }})""")


DOWNLOAD_WIDTHS = [360, 800, 1024]


def test_on_a_phone_the_downloads_read_and_the_scene_keeps_a_monitors_framing():
    with static_server(SITE) as base, chromium() as page:
        # A phone (the rows stack), a tablet and a desktop (a table).
        for name, width in ((n, w) for n in ("index.html", "index.ja.html")
                            for w in DOWNLOAD_WIDTHS):
            page.call("Emulation.setDeviceMetricsOverride", width=width, height=740,
                      deviceScaleFactor=1, mobile=width < 1000)
            page.call("Page.navigate", url=base + name)
            page.wait_for("document.readyState === 'complete'", 30, name)
            page.evaluate("document.getElementById('downloads').scrollIntoView()")
            screenshot(page).save(os.path.join(WORK, f"downloads-{width}-{name}.png"))
            name = f"{name} at {width} px"
            wide = page.evaluate("document.scrollingElement.scrollWidth")
            check(wide <= width, f"{name}: {wide} px wide")
            hashes = lines_of(page, "code.sha256")
            check(len(hashes) == 3 and max(hashes) <= 2, f"{name}: sha256 lines {hashes}")
            for label in ("大きさ", "ファイル", "Size", "File"):
                taken = lines_of(page, "table.downloads th span, table.downloads .cell-label span",
                                 label)
                check(all(n == 1 for n in taken), f"{name}: {label!r} takes {taken} lines")
            links = lines_of(page, "table.downloads a")
            check(links and max(links) == 1, f"{name}: file names take {links} lines")

        # Portrait: the scene has the shape of a landscape screen and is the still of that shape.
        page.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                  deviceScaleFactor=1, mobile=True)
        page.call("Page.navigate", url=base + "index.html?frame=600&fps=60")
        page.wait_for("document.documentElement.dataset.frameDrawn === '600'", 60, "frame 600")
        width, height = page.evaluate("""[document.getElementById('velmora-scene').width,
                                         document.getElementById('velmora-scene').height]""")
        check(width == 390 and height <= round(width * 3 / 4) + 1,
              f"the scene is {width}x{height} on a 390x844 phone")
        screenshot(page).save(os.path.join(WORK, "phone-portrait.png"))
        still = os.path.join(WORK, f"still-600-{width}x{height}.png")
        subprocess.run([VELMORA_STILL, "--frame", "600", "--fps", "60", "--size",
                        f"{width}x{height}", "--out", still], check=True, timeout=120)
        figures = pixels.agreement(page.canvas_picture(), pixels.open_rgb(still))
        print(f"portrait, frame 600, {width}x{height}: {pixels.describe(figures)}")
        check(not pixels.problems(figures), f"portrait: {pixels.problems(figures)}")
        check(not page.errors, f"console errors: {page.errors}")


# The words of a selector's shown elements that something else lies over: for each line of their
# text, points along it where the element drawn is not the one the words are in.
COVERED_WORDS = """(selector => {
  const covered = [];
  for (const e of document.querySelectorAll(selector)) {
    const r = document.createRange(); r.selectNodeContents(e);
    for (const line of r.getClientRects()) {
      for (const share of [0.05, 0.5, 0.95]) {
        const x = line.left + share * line.width, y = (line.top + line.bottom) / 2;
        const top = document.elementFromPoint(x, y);
        if (top && !e.contains(top)) covered.push([e.textContent.slice(0, 20), x, y, top.outerHTML.slice(0, 60)]);
      }
    }
  }
  return covered;
})"""
# The links shown that lead to the scene page.
SCENE_LINKS = """[...document.querySelectorAll('a[href]')]
  .filter(a => a.getClientRects().length && /^scene(\\.ja)?\\.html/.test(a.getAttribute('href')))
  .map(a => a.getAttribute('href') + ' ' + a.innerText)"""
PHONES = [(360, 740), (390, 844)]


def test_on_a_phone_without_webgl2_the_words_are_clear_and_nothing_leads_to_the_scene():
    with static_server(SITE) as base, chromium(["--disable-3d-apis"]) as page:
        for name, (width, height) in ((n, s) for n in ("index.html", "index.ja.html")
                                      for s in PHONES):
            page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                      deviceScaleFactor=1, mobile=True)
            page.call("Page.navigate", url=base + name)
            page.wait_for("document.readyState === 'complete' && "
                          "document.documentElement.dataset.scene === 'unavailable'", 30, name)
            what = f"{name} at {width}x{height} without WebGL2"
            page.evaluate("document.getElementById('velmora-fallback').scrollIntoView()")
            screenshot(page).save(os.path.join(WORK, f"no-webgl-{width}-{name}.png"))
            covered = page.evaluate(f"{COVERED_WORDS}('#velmora-fallback p')")
            check(page.evaluate("document.querySelectorAll('#velmora-fallback p').length") == 1
                  and not covered, f"{what}: words covered: {covered}")
            links = page.evaluate(SCENE_LINKS)
            check(not links, f"{what}: links to a scene page that cannot draw: {links}")
            check(page.evaluate("document.querySelector('#elsewhere').innerText")
                  .count(name.replace("index", "scene")) == 1,
                  f"{what}: the screensaver paragraph does not name the scene page")
        check(not page.errors, f"console errors: {page.errors}")


def test_on_a_phone_long_commands_wrap_inside_their_boxes():
    with static_server(SITE) as base, chromium() as page:
        for name, (width, height) in ((n, s) for n in ("index.html", "index.ja.html")
                                      for s in PHONES):
            page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                      deviceScaleFactor=1, mobile=True)
            page.call("Page.navigate", url=base + name)
            page.wait_for("document.readyState === 'complete'", 30, name)
            # Each code box: the text's lines within the box's inner edges, nothing to scroll.
            outside = page.evaluate("""[...document.querySelectorAll('pre')].map(pre => {
                const box = pre.getBoundingClientRect(), style = getComputedStyle(pre);
                const right = box.right - parseFloat(style.paddingRight) + 0.5;
                const r = document.createRange(); r.selectNodeContents(pre);
                const past = [...r.getClientRects()].filter(x => x.right > right || x.left < box.left);
                return [pre.innerText.slice(0, 30), pre.scrollWidth - pre.clientWidth, past.length,
                        box.right <= innerWidth];
              }).filter(([, scrolls, past, inside]) => scrolls > 0 || past > 0 || !inside)""")
            check(not outside, f"{name} at {width} px: commands past their boxes: {outside}")
            check(page.evaluate("document.querySelectorAll('pre').length") >= 4,
                  f"{name}: fewer code boxes than the page has")


# A Japanese desktop's fonts: a Japanese font (IPA Gothic draws U+005C as a yen sign) first for
# every generic family, and a Western monospace font beside it.
JAPANESE_DESKTOP_FONTS = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/opentype/ipafont-gothic</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>{cache}</cachedir>
  <alias binding="strong"><family>monospace</family><prefer><family>IPAGothic</family></prefer></alias>
  <alias binding="strong"><family>sans-serif</family><prefer><family>IPAGothic</family></prefer></alias>
  <alias binding="strong"><family>serif</family><prefer><family>IPAGothic</family></prefer></alias>
</fontconfig>
"""


def test_code_on_the_japanese_page_draws_a_backslash_not_a_yen_sign():
    fonts = os.path.join(WORK, "fonts.conf")
    with open(fonts, "w") as f:
        f.write(JAPANESE_DESKTOP_FONTS.format(cache=os.path.join(WORK, "fontconfig-cache")))
    with static_server(SITE) as base, chromium(environment={"FONTCONFIG_FILE": fonts}) as page:
        page.open(base + "index.ja.html", 1024, 768)
        check(page.evaluate("[...document.querySelectorAll('pre code')]"
                            ".some(c => c.textContent.includes('\\\\'))"),
              "the page's code has no backslash")
        # Each sign alone, large, in the page's own code style, where the page's code is.
        page.evaluate("""(() => {
          const pre = document.querySelector('#linux pre');
          for (const [id, sign] of [['back', '\\\\'], ['yen', '\\u00a5']]) {
            const code = document.createElement('code');
            code.id = 'glyph-' + id;
            code.textContent = sign;
            code.style.cssText = 'font-size: 64px; line-height: 80px; display: inline-block;' +
                                 'width: 80px; text-align: center; color: #fff; background: #000';
            pre.prepend(code);
          }
          pre.scrollIntoView();
        })()""")
        page.evaluate("document.fonts.ready.then(() => true)", await_promise=True)
        glyphs = {}
        for sign in ("back", "yen"):
            r = page.evaluate(f"""(() => {{ const r = document.getElementById('glyph-{sign}')
                .getBoundingClientRect(); return {{x: r.left + scrollX, y: r.top + scrollY, width: r.width,
                height: r.height}}; }})()""")
            glyphs[sign] = screenshot(page, r).convert("L")
            glyphs[sign].save(os.path.join(WORK, f"glyph-{sign}.png"))
        inked = [sum(1 for v in g.getdata() if v > 128) for g in glyphs.values()]
        check(min(inked) > 30, f"a sign drew nothing: {inked} lit pixels")
        differing = sum(1 for a, b in zip(glyphs["back"].getdata(), glyphs["yen"].getdata())
                        if abs(a - b) > 64)
        check(differing > 100, f"the backslash is drawn as the yen sign ({differing} pixels differ)")
        # A backslash leans from top left to bottom right: more ink at the top left than the top
        # right.
        back = glyphs["back"]
        w, h = back.size
        top_left = sum(back.crop((0, 0, w // 2, h // 2)).getdata())
        top_right = sum(back.crop((w // 2, 0, w, h // 2)).getdata())
        check(top_left > 2 * top_right, f"the sign does not lean as a backslash: top left "
                                        f"{top_left}, top right {top_right}")


def head(page):
    return page.evaluate("""(() => {
      const meta = {};
      for (const m of document.querySelectorAll('meta[name], meta[property]'))
        meta[m.getAttribute('name') || m.getAttribute('property')] = m.content;
      const languages = {};
      for (const l of document.querySelectorAll('link[rel=alternate][hreflang]'))
        languages[l.hreflang] = l.getAttribute('href');
      return [meta, languages, document.documentElement.lang, document.title];
    })()""")


def test_pages_give_a_description_a_card_and_their_languages():
    with static_server(SITE) as base, chromium() as page:
        heads = {}
        for name, language, _ in PAGES:
            page.open(base + name, 1024, 768)
            heads[name] = head(page)
        for name, language, _ in PAGES:
            meta, languages, lang, title = heads[name]
            check(lang == language, f"{name}: lang {lang!r}")
            described = meta.get("description", "")
            check(len(described) >= 50 and bool(JAPANESE.search(described)) == (language == "ja"),
                  f"{name}: description {described!r}")
            check(bool(JAPANESE.search(title)) == (language == "ja"), f"{name}: title {title!r}")
            # Each language's page names the same set, and each named page is of its language.
            twins = {"en": name.replace(".ja.", "."), "ja": name.replace(".html", ".ja.html")
                     if ".ja." not in name else name}
            expected = {"en": PUBLIC_URL + twins["en"], "ja": PUBLIC_URL + twins["ja"],
                        "x-default": PUBLIC_URL + twins["en"]}
            check(languages == expected, f"{name}: hreflang {languages}")
            for hreflang, url in languages.items():
                other = url[len(PUBLIC_URL):]
                check(heads[other][2] == (hreflang if hreflang != "x-default" else "en"),
                      f"{name}: {url} is not a page in {hreflang}")
        for name in ("index.html", "index.ja.html"):
            meta = heads[name][0]
            check(meta.get("og:url") == PUBLIC_URL + name, f"{name}: og:url {meta.get('og:url')}")
            check(meta.get("twitter:card") == "summary_large_image", f"{name}: twitter:card")
            for key in ("og:title", "og:description", "og:image:alt", "twitter:title",
                        "twitter:description", "twitter:image:alt"):
                check(meta.get(key), f"{name}: no {key}")
            for key in ("og:image", "twitter:image"):
                check(meta.get(key) == PUBLIC_URL + "images/scene.png", f"{name}: {key}")
            status, kind, data = fetch(base + "images/scene.png", with_type=True)
            with Image.open(io.BytesIO(data)) as picture:
                check(kind == meta["og:image:type"] and picture.size == (
                    int(meta["og:image:width"]), int(meta["og:image:height"])),
                    f"{name}: the card's picture is {kind} {picture.size}")

        # SHA256SUMS opens in the browser as text, not as a download.
        status, kind, _ = fetch(base + "downloads/SHA256SUMS", with_type=True)
        check(status == 200 and kind.startswith("text/plain"), f"SHA256SUMS served as {kind!r}")
        page.open(base + "downloads/SHA256SUMS", 1024, 768)
        shown = page.evaluate("[document.contentType, document.body.innerText]")
        check(shown[0] == "text/plain" and re.match(r"[0-9a-f]{64}  Velmora-", shown[1]),
              f"SHA256SUMS in the browser: {shown}")


if __name__ == "__main__":
    run_tests(globals())
