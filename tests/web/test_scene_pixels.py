"""scene.html?frame=N&fps=60 in headless Chromium (WebGL2 on SwiftShader) against velmora_still's
frame N of the fixed-function path, at the sizes and frames of the table; and after the window
changes its size or its device pixel ratio, against the still of the new size."""

import os
import subprocess

import pixels
from browser import SITE, VELMORA_STILL, WORK, check, chromium, run_tests, static_server

CASES = [(640, 480, 1), (640, 480, 600), (640, 480, 3000),
         (1024, 768, 1), (1024, 768, 600), (1024, 768, 3000)]


def still(frame, width, height):
    path = os.path.join(WORK, f"still-{frame}-{width}x{height}.png")
    if not os.path.exists(path):
        subprocess.run([VELMORA_STILL, "--frame", str(frame), "--fps", "60", "--size",
                        f"{width}x{height}", "--out", path], check=True, timeout=300)
    return pixels.open_rgb(path)


def test_frames_agree_with_the_still_tool():
    shortfalls = []
    with static_server(SITE) as base, chromium() as page:
        for width, height, frame in CASES:
            page.open(f"{base}scene.html?frame={frame}&fps=60", width, height)
            page.wait_for(f"document.documentElement.dataset.frameDrawn === '{frame}'", 120,
                          f"frame {frame} drawn")
            drawn = page.canvas_picture()
            check(drawn.size == (width, height), f"canvas {drawn.size}, not {width}x{height}")
            drawn.save(os.path.join(WORK, f"web-{frame}-{width}x{height}.png"))
            figures = pixels.agreement(drawn, still(frame, width, height))
            print(f"frame {frame}, {width}x{height}: {pixels.describe(figures)}")
            shortfalls += [f"frame {frame}, {width}x{height}: {p}"
                           for p in pixels.problems(figures)]
        check(not page.errors, f"console errors: {page.errors}")
    check(not shortfalls, "; ".join(shortfalls))


# Loaded at one window size and device pixel ratio, then changed to another: a wider window, a
# turned one, a narrower one on a denser screen (the browser's emulation of a denser screen tells
# the page nothing while the window keeps its size). The frame is drawn again at the new shape.
RESIZES = [((640, 480, 1), (1280, 480, 1)),
           ((1024, 768, 1), (768, 1024, 1)),
           ((500, 300, 1), (400, 300, 2))]


def test_a_frame_after_a_resize_agrees_with_the_still_of_the_new_size():
    shortfalls = []
    with static_server(SITE) as base, chromium() as page:
        for (width, height, ratio), (new_width, new_height, new_ratio) in RESIZES:
            page.open(f"{base}scene.html?frame=600&fps=60", width, height)
            if ratio != 1:
                page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=ratio, mobile=False)
            page.wait_for("document.documentElement.dataset.frameDrawn === '600'", 120,
                          "frame 600 drawn")
            page.call("Emulation.setDeviceMetricsOverride", width=new_width, height=new_height,
                      deviceScaleFactor=new_ratio, mobile=False)
            size = (new_width * new_ratio, new_height * new_ratio)
            page.wait_for(f"""[document.getElementById('velmora-scene').width,
                               document.getElementById('velmora-scene').height].join()
                              === '{size[0]},{size[1]}'""", 10, f"the canvas at {size}")
            drawn = page.canvas_picture()
            case = f"{width}x{height}@{ratio} to {new_width}x{new_height}@{new_ratio}"
            drawn.save(os.path.join(WORK, f"web-600-{case.replace(' ', '_')}.png"))
            figures = pixels.agreement(drawn, still(600, *size))
            differing = round((1 - figures["within_8"]) * size[0] * size[1])
            print(f"frame 600, {case}: {pixels.describe(figures)}; {differing} pixels off by more "
                  "than 8")
            shortfalls += [f"{case}: {p}" for p in pixels.problems(figures)]
        check(not page.errors, f"console errors: {page.errors}")
    check(not shortfalls, "; ".join(shortfalls))


if __name__ == "__main__":
    run_tests(globals())
