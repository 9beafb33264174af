"""The home page's live scene in headless Chromium, counted by its WebGL draw calls (wrapped by a
script that runs before the page's own) and seen in screenshots: it draws nothing while scrolled
out of view or while its window is minimized, and comes back where it stood, not where the time
away would have taken it; its pause/play button is reached and pressed with the keyboard, in both
languages, with its accessible name saying what a press does; with reduced motion asked for it
starts paused on the still (frame 600 at 60 fps of velmora_still, at the canvas's size), which
keeps its shape when the window changes; a context lost and given back after a resize draws the
still picture again at the canvas's size of now."""

import base64
import io
import os
import subprocess
import time

from PIL import Image, ImageChops

import pixels
from test_scene_live import LOSE
from browser import SITE, VELMORA_STILL, WORK, check, chromium, run_tests, static_server

# Counts the draw calls, and keeps for each frame (from one clear to the next) the 4x4 matrices in
# force at its first draw, with the time: what the picture is turned and moved by.
COUNT_DRAWS = """(() => {
  self.velmoraDraws = 0;
  self.velmoraFrames = [];
  const matrices = new Map();
  let frameBegun = false;
  const wrap = (context, name, before) => {
    const call = context[name];
    if (call) context[name] = function () {
      before.apply(this, arguments);
      return call.apply(this, arguments);
    };
  };
  for (const context of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
    wrap(context, 'clear', () => { frameBegun = true; });
    wrap(context, 'uniformMatrix4fv', (location, transpose, data, offset) => {
      matrices.set(location, Array.from(data.subarray(offset || 0, (offset || 0) + 16)));
    });
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced',
                        'drawElementsInstanced', 'drawRangeElements'])
      wrap(context, name, () => {
        self.velmoraDraws += 1;
        if (!frameBegun) return;
        frameBegun = false;
        self.velmoraFrames.push([performance.now(), [...matrices.values()].flat()]);
        if (self.velmoraFrames.length > 1000) self.velmoraFrames.shift();
      });
  }
})();"""

CANVAS_BOX = """(() => { const r = document.getElementById('velmora-scene').getBoundingClientRect();
                      return [r.left, r.top, r.width, r.height]; })()"""


def count_draws(page):
    page.add_scene_script(COUNT_DRAWS)


def open_home(page, base, width, height, name="index.html"):
    page.open(f"{base}{name}", width, height)
    page.wait_for("document.documentElement.dataset.scene === 'running'", 60, "the live scene")


def draws_in(page, seconds):
    before = page.scene_evaluate("self.velmoraDraws")
    time.sleep(seconds)
    return page.scene_evaluate("self.velmoraDraws") - before


def scene_picture(page, box=None):
    """The canvas's place on the screen, as the visitor sees it."""
    left, top, width, height = box or page.evaluate(CANVAS_BOX)
    clip = {"x": left, "y": top, "width": width, "height": height, "scale": 1}
    data = page.call("Page.captureScreenshot", format="png", clip=clip)["data"]
    return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def changed_pixels(a, b):
    return sum(ImageChops.difference(a, b).convert("L").histogram()[9:])


def scroll_away(page):
    page.evaluate("window.scrollTo(0, document.body.scrollHeight)")
    check(page.evaluate(f"{CANVAS_BOX}[1] + {CANVAS_BOX}[3] < 0"), "the scene is still in view")


def scroll_back(page):
    page.evaluate("window.scrollTo(0, 0)")


def minimize(page):
    page.call("Emulation.setFocusEmulationEnabled", enabled=False)  # else the page stays shown
    window = page.call("Browser.getWindowForTarget")["windowId"]
    page.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "minimized"})
    page.wait_for("document.visibilityState === 'hidden'", 10, "the page hidden")


def restore(page):
    window = page.call("Browser.getWindowForTarget")["windowId"]
    page.call("Browser.setWindowBounds", windowId=window, bounds={"windowState": "normal"})
    page.call("Emulation.setFocusEmulationEnabled", enabled=True)
    page.wait_for("document.visibilityState === 'visible'", 10, "the page shown again")


def moved(frame, other):
    """How far the picture moved from one frame to another: the largest change of any entry of
    the matrices in force at their first draws."""
    check(len(frame[1]) == len(other[1]) > 0, "frames with different matrices")
    return max(abs(a - b) for a, b in zip(frame[1], other[1]))


def test_draws_only_while_seen_and_goes_on_from_where_it_stood():
    with static_server(SITE) as base, chromium() as page:
        count_draws(page)
        open_home(page, base, 1024, 768)
        for how, leave, come_back in (("scrolled away", scroll_away, scroll_back),
                                      ("minimized", minimize, restore)):
            in_view = draws_in(page, 2)
            page.scene_evaluate("self.velmoraFrames.length = 0")
            time.sleep(1)
            leave(page)
            time.sleep(0.3)  # the browser tells the page on its next frame
            away = draws_in(page, 2)
            come_back(page)
            back = draws_in(page, 2)
            print(f"{how}: draw calls in 2 s: {in_view} in view, {away} away, {back} back")
            check(in_view > 0 and back > 0, f"{how}: {in_view} draws in view, {back} back")
            check(away == 0, f"{how}: {away} draw calls while nobody could see the scene")

            # The frames either side of the time away are the two furthest apart in time. The
            # picture moved from one to the next far less than in a second of motion after.
            frames = page.scene_evaluate("self.velmoraFrames")
            first_back = max(range(1, len(frames)), key=lambda i: frames[i][0] - frames[i - 1][0])
            gap = frames[first_back][0] - frames[first_back - 1][0]
            on_return = moved(frames[first_back - 1], frames[first_back])
            a_second_on = next((f for f in frames[first_back:]
                                if f[0] >= frames[first_back][0] + 1000), None)
            check(gap > 2000 and a_second_on, f"{how}: frames at {[round(f[0]) for f in frames]}")
            in_a_second = moved(frames[first_back], a_second_on)
            print(f"{how}: across {gap:.0f} ms away the picture moved {on_return:.5f}, in the "
                  f"second after {in_a_second:.5f}")
            check(in_a_second > 0, f"{how}: the scene does not move")
            check(on_return * 2 < in_a_second,
                  f"{how}: the scene jumped on return: it moved {on_return:.5f} across the time "
                  f"away, {in_a_second:.5f} in the second after")
        check(not page.errors, f"console errors: {page.errors}")


def focused_name(page):
    """The focused element's accessible name, as a screen reader is given it."""
    target = page.call("Runtime.evaluate", expression="document.activeElement")["result"]
    nodes = page.call("Accessibility.getPartialAXTree", objectId=target["objectId"],
                      fetchRelatives=False)["nodes"]
    return nodes[0]["role"]["value"], nodes[0]["name"]["value"]


def tab_to_the_button(page, presses):
    """Tab pressed until the pause/play button has the focus, at most `presses` times."""
    for _ in range(presses):
        if page.evaluate("document.activeElement.classList.contains('scene-motion')"):
            return
        page.key("Tab", "Tab", 9)


def test_the_pause_button_by_keyboard_in_both_languages():
    with static_server(SITE) as base, chromium() as page:
        count_draws(page)
        for lang, name, pause, play in (("en", "index.html", "Pause", "Play"),
                                        ("ja", "index.ja.html", "一時停止", "再生")):
            open_home(page, base, 1024, 768, name)
            tab_to_the_button(page, 30)
            check(focused_name(page) == ("button", pause),
                  f"{lang}: the button reached with Tab is {focused_name(page)}")
            check(draws_in(page, 1) > 0, f"{lang}: the scene is not drawing")

            page.key("Enter", "Enter", 13, "\r")
            check(focused_name(page) == ("button", play), f"{lang}: paused, {focused_name(page)}")
            time.sleep(0.2)
            paused = scene_picture(page)
            draws = draws_in(page, 1.5)
            check(draws == 0, f"{lang}: {draws} draw calls while paused")
            check(changed_pixels(paused, scene_picture(page)) == 0, f"{lang}: moved while paused")

            page.key(" ", "Space", 32, " ")
            check(focused_name(page) == ("button", pause), f"{lang}: playing, {focused_name(page)}")
            check(draws_in(page, 1) > 0, f"{lang}: no draws after play")
        check(not page.errors, f"console errors: {page.errors}")


def still_of(width, height, frame=600):
    path = os.path.join(WORK, f"still-{frame}-{width}x{height}.png")
    subprocess.run([VELMORA_STILL, "--frame", str(frame), "--fps", "60", "--size",
                    f"{width}x{height}", "--out", path], check=True, timeout=300)
    return pixels.open_rgb(path)


def shown_above_the_buttons(page):
    """The scene's place on the screen and the still of its size, both cut above the buttons that
    lie over its bottom."""
    left, top, width, height = page.evaluate(CANVAS_BOX)
    buttons_top = page.evaluate("""Math.min(...Array.from(
        document.querySelectorAll('.live .scene-motion, .live .full-window'),
        e => e.getBoundingClientRect().top))""")
    rows = int(buttons_top - top) - 1
    shown = scene_picture(page, (left, top, width, height)).crop((0, 0, int(width), rows))
    still = still_of(int(width), int(height)).crop((0, 0, int(width), rows))
    return shown, still


def resize(page, width, height):
    page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
              deviceScaleFactor=1, mobile=False)
    page.wait_for(f"""(() => {{ const c = document.getElementById('velmora-scene');
        const r = c.getBoundingClientRect();
        return c.width === Math.round(r.width) && c.height === Math.round(r.height); }})()""",
                  10, f"the canvas following the window to {width}x{height}")
    time.sleep(0.3)


def lose_and_restore(page):
    page.scene_evaluate(f"self.loseContext = {LOSE}; loseContext.loseContext(); true")
    page.wait_for("document.documentElement.dataset.scene === 'lost'", 10, "the context lost")
    page.scene_evaluate("loseContext.restoreContext(); true")
    page.wait_for("document.documentElement.dataset.scene === 'running'", 30,
                  "the scene running again")
    time.sleep(0.3)


def press_pause(page):
    page.evaluate("document.querySelector('.scene-motion').click()")
    page.wait_for("document.querySelector('.scene-motion').dataset.motion === 'paused'", 5,
                  "paused")


# (page, reduced motion, what to do once it runs, the picture and what it must match: the still
# of the canvas's size, or none for the paused scene, whose picture after the resize is the one).
RESTORE_AFTER_RESIZE = [
    ("scene.html?frame=600&fps=60", False, None,
     lambda page: (page.canvas_picture(), still_of(*canvas_size(page)))),
    ("index.html", True, None, shown_above_the_buttons),
    ("index.html", False, press_pause, lambda page: (scene_picture(page), None)),
]


def canvas_size(page):
    return page.evaluate("[document.getElementById('velmora-scene').width,"
                         " document.getElementById('velmora-scene').height]")


def test_a_context_restored_after_a_resize_draws_the_still_picture_at_its_new_size():
    with static_server(SITE) as base, chromium() as page:
        for address, reduced, prepare, picture in RESTORE_AFTER_RESIZE:
            page.call("Emulation.setEmulatedMedia", features=[
                {"name": "prefers-reduced-motion", "value": "reduce" if reduced else ""}])
            page.open(f"{base}{address}", 640, 480)
            page.wait_for("document.documentElement.dataset.scene === 'running'", 60,
                          f"{address}: the scene")
            if address.startswith("scene.html?frame="):
                page.wait_for("document.documentElement.dataset.frameDrawn", 60, "the frame")
            if prepare:
                prepare(page)
            resize(page, 1000, 800)
            case = f"{address}{' (reduced motion)' if reduced else ''}"
            shown, still = picture(page)
            lose_and_restore(page)
            again, _ = picture(page)
            if still is None:  # the paused frame: the same picture as before the loss
                differing = changed_pixels(shown, again)
                print(f"{case}: {differing} pixels differ after the restore")
                check(differing == 0 and again.getbbox() is not None,
                      f"{case}: {differing} pixels differ from the picture before the loss")
            else:
                figures = pixels.agreement(again, still)
                print(f"{case}, restored at {canvas_size(page)}: {pixels.describe(figures)}")
                check(not pixels.problems(figures),
                      f"{case}: after the restore not the still of {canvas_size(page)}: "
                      f"{pixels.problems(figures)}")
        check(not page.errors, f"console errors: {page.errors}")


def test_reduced_motion_starts_paused_on_the_still_of_its_size():
    with static_server(SITE) as base, chromium() as page:
        page.call("Emulation.setEmulatedMedia",
                  features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        count_draws(page)
        # 58 % of 800 rows is a whole number: the canvas is shown pixel for pixel.
        open_home(page, base, 1000, 800)
        for size in ("1000x800", "700x800"):
            if size == "700x800":  # a narrower window: the still takes its new shape
                page.call("Emulation.setDeviceMetricsOverride", width=700, height=800,
                          deviceScaleFactor=1, mobile=False)
                page.wait_for("document.getElementById('velmora-scene').width === 700", 10,
                              "the canvas after the resize")
            time.sleep(0.3)
            draws = draws_in(page, 1.5)
            check(draws == 0, f"{size}: {draws} draw calls with reduced motion asked for")
            shown, still = shown_above_the_buttons(page)
            shown.save(os.path.join(WORK, f"reduced-motion-{size}.png"))
            figures = pixels.agreement(shown, still)
            print(f"reduced motion, {size}: {pixels.describe(figures)}")
            check(not pixels.problems(figures), f"{size}: not the still: "
                                                f"{pixels.problems(figures)}")

        page.evaluate("document.querySelector('.scene-motion').focus()")
        check(focused_name(page) == ("button", "Play"), f"the button is {focused_name(page)}")
        page.key("Enter", "Enter", 13, "\r")
        check(draws_in(page, 1) > 0, "no draws after Play")
        check(not page.errors, f"console errors: {page.errors}")


def test_the_scene_page_under_reduced_motion_starts_paused_on_the_still_with_play():
    with static_server(SITE) as base, chromium() as page:
        page.call("Emulation.setEmulatedMedia",
                  features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        count_draws(page)
        for name, play in (("scene.html", "Play"), ("scene.ja.html", "再生")):
            page.open(f"{base}{name}", 800, 600)
            page.wait_for("document.documentElement.dataset.scene === 'running'", 60,
                          f"{name}: the scene")
            time.sleep(0.3)
            draws = draws_in(page, 1.5)
            check(draws == 0, f"{name}: {draws} draw calls with reduced motion asked for")
            button_top = page.evaluate(
                "document.querySelector('.scene-motion').getBoundingClientRect().top")
            rows = int(button_top) - 1
            shown = scene_picture(page).crop((0, 0, 800, rows))
            figures = pixels.agreement(shown, still_of(800, 600).crop((0, 0, 800, rows)))
            print(f"{name} under reduced motion: {pixels.describe(figures)}")
            check(not pixels.problems(figures), f"{name}: not the still: "
                                                f"{pixels.problems(figures)}")
            tab_to_the_button(page, 5)
            check(focused_name(page) == ("button", play),
                  f"{name}: the button reached with Tab is {focused_name(page)}")
            page.key("Enter", "Enter", 13, "\r")
            check(draws_in(page, 1) > 0, f"{name}: no draws after {play}")
            check(page.evaluate("document.fullscreenElement") is None,
                  f"{name}: the button's press went full screen")

        # A frame link stays exact: the frame asked for, with no button over it.
        page.open(f"{base}scene.html?frame=3000&fps=60", 800, 600)
        page.wait_for("document.documentElement.dataset.frameDrawn === '3000'", 60, "frame 3000")
        figures = pixels.agreement(page.canvas_picture(), still_of(800, 600, 3000))
        print(f"scene.html?frame=3000 under reduced motion: {pixels.describe(figures)}")
        check(not pixels.problems(figures), f"frame 3000: {pixels.problems(figures)}")
        check(page.evaluate("document.querySelector('.scene-motion').hidden"),
              "a Play button over a frame link")
        check(not page.errors, f"console errors: {page.errors}")


if __name__ == "__main__":
    run_tests(globals())
