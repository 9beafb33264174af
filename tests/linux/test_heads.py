"""velmora -root on a root window that spans two heads: Xephyr with two Xinerama screens side by
side (a landscape 1024x768 and a portrait 600x800) inside a private Xvfb. Each head shows the whole
scene centred on it, with the projection of its own shape, and the picture moves on both."""

import os
import subprocess
import time

from test_window import cluster_extent
from xsession import (VELMORA, TestFailure, XSession, check, differing_pixels, run_tests,
                      scene_picture_problems, wait_until)

HEADS = [(0, 0, 1024, 768), (1024, 0, 600, 800)]  # left, top, width, height


def start_two_heads(x):
    """Xephyr with the two heads on the session's display; returns its display name."""
    own = int(x.display[1:])
    for n in range(own + 1, own + 40):
        if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        screens = [a for _, _, w, h in HEADS for a in ("-screen", f"{w}x{h}")]
        prog = x.start(["Xephyr", f":{n}", "+xinerama", *screens, "-nolisten", "tcp", "-noreset"])
        display = f":{n}"

        def answers():
            return subprocess.run(["xdpyinfo", "-display", display],
                                  capture_output=True).returncode == 0 or not prog.running()
        wait_until(answers, 15, f"Xephyr on {display}")
        if prog.running():
            return display
    raise TestFailure("no free display for Xephyr")


def root_picture(display):
    png = subprocess.run(["import", "-display", display, "-window", "root", "png:-"],
                         capture_output=True, timeout=20, check=True).stdout
    from io import BytesIO
    from PIL import Image
    return Image.open(BytesIO(png)).convert("RGB")


def heads_of(img):
    return [img.crop((l, t, l + w, t + h)) for l, t, w, h in HEADS]


def test_root_on_two_heads_draws_one_scene_on_each():
    with XSession(size=(2000, 1000)) as x:
        display = start_two_heads(x)
        prog = x.start([VELMORA, "-root"], env=dict(x.env, DISPLAY=display))
        last = []

        def both_show_the_scene():
            heads = heads_of(root_picture(display))
            last[:] = [f"head {i}: {p}" for i, head in enumerate(heads)
                       for p in scene_picture_problems(head)]
            return None if last else heads

        try:
            first = wait_until(both_show_the_scene, 15, "the scene on both heads")
        except TestFailure:
            raise TestFailure("; ".join(last)) from None
        for i, head in enumerate(first):
            # Each head's own shape: the cluster is round on the portrait head as on the other.
            width, height = cluster_extent(head)
            check(height > 0 and abs(width / height - 1) < 0.2,
                  f"head {i}: the cluster is {width}x{height} pixels, not round")
        time.sleep(0.5)
        for i, (a, b) in enumerate(zip(first, heads_of(root_picture(display)))):
            check(differing_pixels(a, b) > 1000, f"head {i}: the picture does not move")
        check(prog.running(), "it ended")


if __name__ == "__main__":
    run_tests(globals())
