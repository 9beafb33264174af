"""scene.html live in headless Chromium: it draws in device pixels and moves, follows a resize,
goes full screen on a key with the cursor hidden and leaves on Escape, shows a frame-rate readout
when asked, with no console errors; and in a browser without WebGL2 it shows the still picture and
says why."""

import base64
import io
import time

from PIL import Image, ImageChops

from browser import SITE, check, chromium, run_tests, static_server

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


def test_without_webgl2_the_page_shows_the_still_and_says_so():
    with static_server(SITE) as base, chromium(["--disable-3d-apis"]) as page:
        page.open(f"{base}scene.html", 800, 600)
        page.wait_for(f"{SCENE} === 'unavailable'", 30, "the page giving up on WebGL2")
        reason = page.evaluate("document.documentElement.dataset.sceneReason")
        check(reason == "no-webgl2", f"the page gave up for {reason!r}")
        shown = page.evaluate("""(() => {
          const f = document.getElementById('velmora-fallback');
          const img = f.querySelector('img');
          return [f.hidden, document.getElementById('velmora-scene').hidden,
                  img.complete && img.naturalWidth > 0, f.innerText];
        })()""")
        fallback_hidden, canvas_hidden, picture_loaded, text = shown
        check(not fallback_hidden and canvas_hidden, "the still is not shown in the canvas's place")
        check(picture_loaded, "the still picture did not load")
        check("cannot draw Velmora live" in text and "WebGL2" in text, f"the words: {text!r}")
        check(not page.errors, f"console errors: {page.errors}")


if __name__ == "__main__":
    run_tests(globals())
