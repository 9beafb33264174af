"""The browser shell's layer and its WebGL2 shaders, built natively and drawn on Mesa's core
profile (web_layer_still), against Mesa's fixed-function path for the same frame (velmora_still):
the matrices, eye-space lights, lit vertex colours and smooth points all show in the pixels."""

import os
import subprocess

import pixels
from browser import VELMORA_STILL, WEB_LAYER_STILL, WORK, check, run_tests

CASES = [(640, 480, 1), (1024, 768, 600), (640, 480, 3000), (333, 200, 45)]


def test_frames_agree_with_the_fixed_function_path():
    shortfalls = []
    for width, height, frame in CASES:
        paths = {}
        for name, program in (("layer", WEB_LAYER_STILL), ("still", VELMORA_STILL)):
            paths[name] = os.path.join(WORK, f"{name}-{frame}-{width}x{height}.png")
            subprocess.run([program, "--frame", str(frame), "--fps", "60", "--size",
                            f"{width}x{height}", "--out", paths[name]], check=True, timeout=300)
        figures = pixels.agreement(pixels.open_rgb(paths["layer"]), pixels.open_rgb(paths["still"]))
        print(f"frame {frame}, {width}x{height}: {pixels.describe(figures)}")
        shortfalls += [f"frame {frame}, {width}x{height}: {p}" for p in pixels.problems(figures)]
    check(not shortfalls, "; ".join(shortfalls))


if __name__ == "__main__":
    run_tests(globals())
