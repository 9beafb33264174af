"""scene.html?frame=N&fps=60 in headless Chromium (WebGL2 on SwiftShader) against velmora_still's
frame N of the fixed-function path, at the sizes and frames of the table."""

import os
import subprocess

import pixels
from browser import SITE, VELMORA_STILL, WORK, check, chromium, run_tests, static_server

CASES = [(640, 480, 1), (640, 480, 600), (640, 480, 3000),
         (1024, 768, 1), (1024, 768, 600), (1024, 768, 3000)]


def test_frames_agree_with_the_still_tool():
    shortfalls = []
    with static_server(SITE) as base, chromium() as page:
        for width, height, frame in CASES:
            still = os.path.join(WORK, f"still-{frame}-{width}x{height}.png")
            subprocess.run([VELMORA_STILL, "--frame", str(frame), "--fps", "60", "--size",
                            f"{width}x{height}", "--out", still], check=True, timeout=300)
            page.open(f"{base}scene.html?frame={frame}&fps=60", width, height)
            page.wait_for(f"document.documentElement.dataset.frameDrawn === '{frame}'", 120,
                          f"frame {frame} drawn")
            drawn = page.canvas_picture()
            check(drawn.size == (width, height), f"canvas {drawn.size}, not {width}x{height}")
            drawn.save(os.path.join(WORK, f"web-{frame}-{width}x{height}.png"))
            figures = pixels.agreement(drawn, pixels.open_rgb(still))
            print(f"frame {frame}, {width}x{height}: {pixels.describe(figures)}")
            shortfalls += [f"frame {frame}, {width}x{height}: {p}"
                           for p in pixels.problems(figures)]
        check(not page.errors, f"console errors: {page.errors}")
    check(not shortfalls, "; ".join(shortfalls))


if __name__ == "__main__":
    run_tests(globals())
