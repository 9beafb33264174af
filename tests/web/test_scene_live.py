"""scene.html live in headless Chromium: it draws in device pixels and moves, follows a resize,
goes full screen on a key with the cursor hidden and leaves on Escape, shows a frame-rate readout
when asked, with no console errors; it lives through a lost WebGL context, on both pages; in a
browser without WebGL2 both pages show the still picture in the scene's place and say why; a frame
link whose values are not plain digits within their bounds is refused with a message in the
page's language, and the longest one is stepped in seconds while the page keeps answering, and
tells the truth about a context lost meanwhile."""

import base64
import io
import time

from PIL import Image, ImageChops

from browser import SITE, check, chromium, fetch, run_tests, static_server

SCENE = "document.documentElement.dataset.scene"


def screenshot(page):
    """What the page shows (the drawing buffer itself is not kept between live frames)."""
    data = page.call("Page.captureScreenshot", format="png")["data"]
    return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def changed_pixels(a, b):
    histogram = ImageChops.difference(a, b).convert("L").histogram()
    return sum(histogram[9:])


def canvas_size(page):
    return tuple(page.evaluate("[document.getElementById('velmora-scene').width,"
                               " document.getElementById('velmora-scene').height]"))


def test_moves_follows_the_window_and_goes_full_screen():
    with static_server(SITE) as base, chromium() as page:
        page.open(f"{base}scene.html", 640, 480)
        page.wait_for(f"{SCENE} === 'running'", 60, "the scene running")
        check(canvas_size(page) == (640, 480), f"canvas {canvas_size(page)} in a 640x480 window")
        first = screenshot(page)
        time.sleep(1.0)
        moved = changed_pixels(first, screenshot(page))
        check(moved > 200, f"only {moved} pixels changed in a second")
        check(first.getbbox() is not None, "the picture is black")

        # Twice the device pixels on a dense screen, and the drawing buffer follows a resize.
        page.call("Emulation.setDeviceMetricsOverride", width=500, height=300,
                  deviceScaleFactor=2, mobile=False)
        page.wait_for("document.getElementById('velmora-scene').width === 1000", 10,
                      "the canvas in device pixels after the resize")
        check(canvas_size(page) == (1000, 600), f"canvas {canvas_size(page)} for 500x300 at 2x")
        page.call("Emulation.setDeviceMetricsOverride", width=640, height=480,
                  deviceScaleFactor=1, mobile=False)

        page.key("a", "KeyA", 65)
        page.wait_for("document.fullscreenElement !== null", 10, "full screen after a key")
        cursor = page.evaluate("getComputedStyle(document.getElementById('velmora-scene')).cursor")
        check(cursor == "none", f"the cursor in full screen is {cursor!r}")
        page.key("Escape", "Escape", 27)
        page.wait_for("document.fullscreenElement === null", 10, "full screen left on Escape")
        check(page.evaluate(SCENE) == "running", "the scene stopped")

        page.open(f"{base}scene.html?showfps=1", 640, 480)
        readout = page.wait_for("""(() => { const r = document.querySelector('.fps-readout');
            return r && /^[0-9]+[.][0-9] fps$/.test(r.textContent) && r.textContent; })()""",
                                10, "a frame-rate readout")
        check(float(readout.split()[0]) > 0, f"the readout says {readout!r}")
        check(not page.errors, f"console errors: {page.errors}")


LOSE = "self.velmoraContext.getExtension('WEBGL_lose_context')"  # where the scene runs


def notice_figures(page, picture):
    """The lines of the lost-context notice that are shown, the light pixels inside them, and the
    light pixels of the canvas's place outside them and outside the page's other things there (the
    broken canvas, or a stopped picture, left on the screen)."""
    shown = page.evaluate("""(() => {
      const canvas = document.getElementById('velmora-scene');
      const box = r => [Math.floor(r.left), Math.floor(r.top), Math.ceil(r.right),
                        Math.ceil(r.bottom)];
      const shown = e => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
      const lines = [...document.querySelectorAll('.scene-lost p')].filter(shown)
        .map(p => [p.innerText, box(p.getBoundingClientRect())]);
      const others = [...canvas.parentElement.children]
        .filter(e => e !== canvas && !e.classList.contains('scene-lost') && shown(e))
        .map(e => box(e.getBoundingClientRect()));
      return [lines, others, box(canvas.getBoundingClientRect())];
    })()""")
    lines, others, canvas = shown
    texts = [box for _, box in lines]
    grey = picture.convert("L")
    inside = outside = 0
    within = lambda boxes, x, y: any(l <= x < r and t <= y < b for l, t, r, b in boxes)
    for y in range(max(0, canvas[1]), min(picture.height, canvas[3])):
        for x in range(max(0, canvas[0]), min(picture.width, canvas[2])):
            if grey.getpixel((x, y)) > 100:
                if within(texts, x, y):
                    inside += 1
                elif not within(others, x, y):
                    outside += 1
    return [text for text, _ in lines], inside, outside


# (page, what is compared after the context is back): the live page must move again; a fixed
# frame must come back exactly as it was, drawn with the programs and buffers made again.
LOSS_CASES = [("scene.html", "moving"), ("scene.html?frame=600&fps=60", "same picture"),
              ("index.html", "moving"), ("scene.ja.html?frame=600&fps=60", "same picture")]
LOST_WORDS = {"en": "lost its drawing context", "ja": "描画コンテキストが失われました"}


def test_lives_through_a_lost_context():
    with static_server(SITE) as base, chromium() as page:
        for address, after in LOSS_CASES:
            page.open(f"{base}{address}", 640, 480)
            page.wait_for(f"{SCENE} === 'running'", 60, f"{address}: the scene running")
            before = page.canvas_picture() if after == "same picture" else None
            page.scene_evaluate(f"self.loseContext = {LOSE}; loseContext.loseContext(); true")
            page.wait_for(f"{SCENE} === 'lost'", 10, f"{address}: the page saying it is lost")
            time.sleep(0.5)  # no frame is drawn meanwhile, and the notice stays
            lines, inside, outside = notice_figures(page, screenshot(page))
            words = LOST_WORDS["ja" if ".ja." in address else "en"]
            check(len(lines) == 1 and words in lines[0],
                  f"{address}: the notice shown while lost, in the page's language: {lines!r}")
            check(inside > 100, f"{address}: only {inside} light pixels in the notice's lines")
            check(outside < 20, f"{address}: {outside} light pixels of a picture while lost")

            page.scene_evaluate("loseContext.restoreContext(); true")
            page.wait_for(f"{SCENE} === 'running'", 30, f"{address}: the scene running again")
            page.wait_for("document.querySelector('.scene-lost').hidden", 5,
                          f"{address}: the notice gone")
            if after == "same picture":
                again = page.canvas_picture()
                differing = changed_pixels(before, again)
                check(differing == 0 and again.getbbox() is not None,
                      f"{address}: {differing} pixels differ from the frame before the loss")
            else:
                time.sleep(0.3)
                first = screenshot(page)
                time.sleep(1.0)
                moved = changed_pixels(first, screenshot(page))
                check(first.getbbox() is not None, f"{address}: black after the restore")
                check(moved > 200, f"{address}: only {moved} pixels changed in a second")
        check(not page.errors, f"console errors: {page.errors}")




def still_shown_at(page, base, left, top):
    """The share of the still picture's lit pixels that the screen shows from (left, top) on,
    each within 8 levels (the still is mostly black: a black screen matches its dark pixels)."""
    with Image.open(io.BytesIO(fetch(base + "images/scene.png")[1])) as picture:
        still = picture.convert("RGB")
    width, height = still.size
    shown = screenshot(page).crop((left, top, left + width, top + height))
    lit = still.convert("L").point(lambda v: 255 if v > 24 else 0)
    differs = ImageChops.difference(shown, still).convert("L").point(lambda v: 255 if v > 8 else 0)
    lit_pixels = lit.histogram()[255]
    return 1 - ImageChops.multiply(lit, differs).histogram()[255] / lit_pixels


# Without WebGL2 each page shows the still, pixel for pixel at 1024x768, and says why; the still
# covers a point of the scene's place: the middle of the window on the scene page, 200 px below
# the top of the scene's section on the home page.
NO_WEBGL2_CASES = [
    ("scene.html", "[innerWidth / 2, innerHeight / 2]"),
    ("index.html", "[innerWidth / 2, document.querySelector('.live').getBoundingClientRect().top"
                   " + 200]"),
]


def test_without_webgl2_each_page_shows_the_still_in_the_scenes_place_and_says_so():
    with static_server(SITE) as base, chromium(["--disable-3d-apis"]) as page:
        for name, scene_point in NO_WEBGL2_CASES:
            page.open(f"{base}{name}", 1024, 768)
            page.wait_for(f"{SCENE} === 'unavailable'", 30, f"{name} giving up on WebGL2")
            reason = page.evaluate("document.documentElement.dataset.sceneReason")
            check(reason == "no-webgl2", f"{name} gave up for {reason!r}")
            left, top = page.wait_for("""(() => { const i = document.querySelector(
                '#velmora-fallback img'); const r = i.getBoundingClientRect();
                return i.complete && i.naturalWidth > 0 && [r.left, r.top]; })()""", 10,
                                      f"{name}: the still loaded")
            x, y = page.evaluate(scene_point)
            shown = still_shown_at(page, base, round(left), round(top))
            print(f"{name}: the still at ({left:.0f}, {top:.0f}), {shown:.2%} of its lit pixels "
                  f"on the screen; the scene's point ({x:.0f}, {y:.0f})")
            check(shown > 0.99, f"{name}: only {shown:.1%} of the still's lit pixels are on the "
                                f"screen at ({left:.0f}, {top:.0f})")
            check(left <= x < left + 640 and top <= y < top + 480,
                  f"{name}: the still at ({left:.0f}, {top:.0f}) is not at ({x:.0f}, {y:.0f})")
            text = page.evaluate("document.getElementById('velmora-fallback').innerText")
            check("cannot draw Velmora live" in text and "WebGL2" in text, f"the words: {text!r}")
        check(not page.errors, f"console errors: {page.errors}")


# A frame link whose values are not plain digits within their bounds is refused at once with a
# message in the middle of the page, in the page's language only, before a single frame is
# stepped: (page, query, the message's words).
FRAME_WORDS = "is not a frame this page draws: it draws the frames from 1 to 500000"
FPS_WORDS = "is not a frame rate this page draws at"
REFUSED_FRAME_LINKS = [
    ("scene.html", "frame=500001", "frame=500001 " + FRAME_WORDS),
    ("scene.html", "frame=1e9", "frame=1e9 " + FRAME_WORDS),
    ("scene.html", "frame=-5", "frame=-5 " + FRAME_WORDS),
    ("scene.html", "frame=abc", "frame=abc " + FRAME_WORDS),
    ("scene.html", "frame=0", "frame=0 " + FRAME_WORDS),
    ("scene.html", "frame=2.5", "frame=2.5 " + FRAME_WORDS),
    ("scene.html", "frame=", "frame= " + FRAME_WORDS),
    ("scene.html", "frame=10&fps=5000", "fps=5000 " + FPS_WORDS),
    ("scene.html", "frame=10&fps=0", "fps=0 " + FPS_WORDS),
    ("scene.html", "frame=10&fps=NaN", "fps=NaN " + FPS_WORDS),
    ("scene.html", "frame=10&fps=-1", "fps=-1 " + FPS_WORDS),
    ("scene.html", "frame=10&fps=1e3", "fps=1e3 " + FPS_WORDS),
    ("scene.html", "frame=10&fps=Infinity", "fps=Infinity " + FPS_WORDS),
    ("scene.ja.html", "frame=abc", "frame=abc はこのページが描けるコマではありません"),
    ("scene.ja.html", "frame=10&fps=0", "fps=0 はこのページが描けるフレームレートではありません"),
]

LAST_FRAME = 500000


def middle_message(page):
    return page.evaluate("""(() => {
      const e = document.elementFromPoint(innerWidth / 2, innerHeight / 2 - 10);
      const m = e && (e.closest('.scene-message') || e.closest('.scene-lost'));
      return m ? m.innerText : '';
    })()""")


def test_frame_links_are_bounded_and_long_ones_keep_the_page_answering():
    with static_server(SITE) as base, chromium() as page:
        for name, query, words in REFUSED_FRAME_LINKS:
            page.open(f"{base}{name}?{query}", 800, 600)
            page.wait_for(f"{SCENE} === 'refused'", 10, f"{query}: the page refusing the frame")
            shown = middle_message(page)
            check(shown.strip() == words or shown.startswith(words),
                  f"{name}?{query}: the middle of the page says {shown!r}")
            check("\n" not in shown.strip(), f"{name}?{query}: more than one line: {shown!r}")
            stepped = page.evaluate("document.documentElement.dataset.framesStepped")
            check(stepped is None, f"{query}: {stepped} frames were stepped")

        # The last frame a link may ask for: while its frames are stepped the page answers scripts
        # again and again; the context lost meanwhile, the page says so until it is back, also
        # once the stepping has ended, and then shows the frame.
        started = time.monotonic()
        page.open(f"{base}scene.html?frame={LAST_FRAME}", 800, 600)
        seen = set()
        while time.monotonic() < started + 60:
            stepped, drawn = page.evaluate("[document.documentElement.dataset.framesStepped,"
                                           " document.documentElement.dataset.frameDrawn]")
            if drawn:
                break
            if stepped:
                seen.add(int(stepped))
                if len(seen) == 3:
                    page.scene_evaluate(f"self.loseContext = {LOSE}; loseContext.loseContext(); true")
            time.sleep(0.05)
        print(f"frame={LAST_FRAME}: drawn {time.monotonic() - started:.1f} s after asking; the "
              f"page answered at {len(seen)} points while stepping")
        check(drawn == str(LAST_FRAME), f"frame {drawn} drawn")
        check(len(seen) >= 3 and max(seen) < LAST_FRAME,
              f"the page answered only at {sorted(seen)} frames stepped")
        state = page.evaluate(SCENE)
        check(state == "lost", f"the stepping ended while the context was lost: the page says "
                               f"{state!r}")
        check("lost its drawing context" in middle_message(page),
              f"the middle of the page says {middle_message(page)!r} while lost")
        page.scene_evaluate("loseContext.restoreContext(); true")
        page.wait_for(f"{SCENE} === 'running'", 30, "the scene running again")
        check(screenshot(page).getbbox() is not None, f"frame {LAST_FRAME} is black")
        check(not page.errors, f"console errors: {page.errors}")


if __name__ == "__main__":
    run_tests(globals())
