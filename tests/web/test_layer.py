"""The browser shell's layer and its WebGL2 shaders, built natively and drawn on Mesa's core
profile (web_layer_still), against Mesa's fixed-function path for the same frame (velmora_still):
the matrices, eye-space lights, lit vertex colours and smooth points all show in the pixels. With a
new context part-way (as after a lost WebGL context) the drawing is made again on it and the scene
goes on as if nothing had happened: the same frame as the fixed-function path's."""

import os
import subprocess

import pixels
from browser import VELMORA_STILL, WEB_LAYER_STILL, WORK, check, run_tests

# (width, height, frame, the frame after which the drawing moves to a new context, or None)
CASES = [(640, 480, 1, None), (1024, 768, 600, None), (640, 480, 3000, None), (333, 200, 45, None),
         (640, 480, 600, 300), (640, 480, 2, 1)]


def test_frames_agree_with_the_fixed_function_path():
    shortfalls = []
    for width, height, frame, moved in CASES:
        case = f"frame {frame}, {width}x{height}" + (f", new context after {moved}" if moved else "")
        paths = {}
        for name, program in (("layer", WEB_LAYER_STILL), ("still", VELMORA_STILL)):
            paths[name] = os.path.join(WORK, f"{name}-{frame}-{width}x{height}-{moved}.png")
            extra = ["--new-context-after", str(moved)] if moved and name == "layer" else []
            subprocess.run([program, "--frame", str(frame), "--fps", "60", "--size",
                            f"{width}x{height}", "--out", paths[name], *extra], check=True,
                           timeout=300)
        figures = pixels.agreement(pixels.open_rgb(paths["layer"]), pixels.open_rgb(paths["still"]))
        print(f"{case}: {pixels.describe(figures)}")
        shortfalls += [f"{case}: {p}" for p in pixels.problems(figures)]
    check(not shortfalls, "; ".join(shortfalls))


if __name__ == "__main__":
    run_tests(globals())
