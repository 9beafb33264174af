"""velmora -root on a root window that spans several heads, in an Xephyr inside a private Xvfb.
Two Xinerama screens side by side (a landscape 1024x768 and a portrait 600x800): each head shows the
whole scene centred on it, with the projection of its own shape, and the picture moves on both.
Heads made and changed at run time as RandR monitors (what `xrandr --setmonitor` and a cloned
display give): a head mirrored inside another adds no second scene, and a change of the heads while
it runs lays them out again. Its own window fits the head it opens on."""

import os
import subprocess
import time
import types

from test_window import cluster_extent, own_window, window_place
from PIL import Image

from xsession import (STILL, VELMORA, TestFailure, XSession, check, differing_pixels, run_tests,
                      scene_picture_problems, wait_until)

HEADS = [(0, 0, 1024, 768), (1024, 0, 600, 800)]  # left, top, width, height


def start_xephyr(x, args, with_process=False):
    """Xephyr with these arguments on the session's display, without TCP and without a reset;
    returns its display name (and its Program, with_process)."""
    display, prog = x.start_x_server(["Xephyr", *args, "-nolisten", "tcp", "-noreset"])
    return (display, prog) if with_process else display


def start_two_heads(x):
    """Xephyr with the two Xinerama screens of HEADS; returns its display name."""
    screens = [a for _, _, w, h in HEADS for a in ("-screen", f"{w}x{h}")]
    return start_xephyr(x, ["+xinerama", *screens])


def xrandr(x, display, *args):
    result = subprocess.run(["xrandr", "-display", display, *args], env=x.env,
                            capture_output=True, text=True, timeout=10)
    check(result.returncode == 0, f"xrandr {' '.join(args)}: {result.stderr.strip()}")


def xinerama_heads(display):
    """The heads Xinerama reports, as (left, top, width, height), in its order."""
    out = subprocess.run(["xdpyinfo", "-display", display, "-ext", "XINERAMA"],
                         capture_output=True, text=True, timeout=10, check=True).stdout
    heads = []
    for line in out.splitlines():
        if line.strip().startswith("head #"):  # "head #0: 640x480 @ 0,0"
            size, place = line.split(":", 1)[1].split("@")
            w, h = size.strip().split("x")
            left, top = place.strip().split(",")
            heads.append((int(left), int(top), int(w), int(h)))
    return heads


def root_picture(display):
    png = subprocess.run(["import", "-display", display, "-window", "root", "png:-"],
                         capture_output=True, timeout=20, check=True).stdout
    from io import BytesIO
    from PIL import Image
    return Image.open(BytesIO(png)).convert("RGB")


def heads_of(img, heads=HEADS):
    return [img.crop((l, t, l + w, t + h)) for l, t, w, h in heads]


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


def test_root_on_mirrored_heads_draws_one_scene_as_the_still_of_the_whole_root():
    """A 640x480 projector cloning the top-left of a 1024x768 screen, as two Xinerama screens at
    0,0 and as RandR monitors listed either way round: the root shows frame N as the still tool
    draws it at 1024x768, pixel for pixel; a second, small scene or a seam at x = 640 would
    differ."""
    frame, rate = 45, 60
    big, small = ("big", "1024/100x768/100+0+0"), ("small", "640/100x480/100+0+0")
    setups = [  # what, Xephyr's arguments, RandR monitors to make (the first takes the output)
        ("Xinerama screens", ["+xinerama", "-origin", "0,0", "-screen", "1024x768",
                              "-origin", "0,0", "-screen", "640x480"], []),
        ("RandR monitors, the big one first", ["-screen", "1024x768"], [big, small]),
        ("RandR monitors, the small one first", ["-screen", "1024x768"], [small, big]),
    ]
    with XSession(size=(1100, 800)) as x:
        still_png = os.path.join(x.folder, "still.png")
        subprocess.run([STILL, "--frame", str(frame), "--fps", str(rate), "--size", "1024x768",
                        "--out", still_png], check=True, timeout=60)
        still = Image.open(still_png).convert("RGB")
        for what, xephyr_args, monitors in setups:
            xephyr, server = start_xephyr(x, xephyr_args, with_process=True)
            for i, (name, geometry) in enumerate(monitors):
                xrandr(x, xephyr, "--setmonitor", name, geometry, "none" if i else "default")
            heads = xinerama_heads(xephyr)
            check(sorted(heads) == [(0, 0, 640, 480), (0, 0, 1024, 768)],
                  f"{what}: Xinerama's heads {heads}")
            prog = x.start([VELMORA, "-root", "-delay", "0"],
                           env=dict(x.env, DISPLAY=xephyr, VELMORA_FRAME_RATE=str(rate),
                                    VELMORA_LAST_FRAME=str(frame)))
            last = [None]

            def same_as_still():
                last[0] = differing_pixels(root_picture(xephyr), still)
                return last[0] == 0

            try:
                wait_until(same_as_still, 15, "the still's frame on the root")
            except TestFailure:
                raise TestFailure(f"{what}: frame {frame}: {last[0]} of {1024 * 768} pixels "
                                  "differ from the still of the whole root") from None
            prog.stop()
            server.stop()


def test_root_lays_its_heads_out_again_when_they_change():
    """One head, then the screen split into two side by side, then one again, all while it runs:
    each time the scene is centred on every head there is."""
    halves = [(0, 0, 512, 768), (512, 0, 512, 768)]
    with XSession(size=(1100, 800)) as x:
        display = start_xephyr(x, ["-screen", "1024x768"])
        prog = x.start([VELMORA, "-root"], env=dict(x.env, DISPLAY=display))
        last = []

        def shows(heads, what, not_heads=()):
            """The root's picture once each of `heads` shows the scene and none of `not_heads`
            does (the head it was split into, say)."""
            def look():
                img = root_picture(display)
                last[:] = [f"head {i}: {p}" for i, head in enumerate(heads_of(img, heads))
                           for p in scene_picture_problems(head)]
                last.extend(f"{rect} shows a scene of its own" for rect, part in
                            zip(not_heads, heads_of(img, not_heads))
                            if not scene_picture_problems(part))
                return None if last else img
            try:
                return wait_until(look, 15, what)
            except TestFailure:
                raise TestFailure(f"{what}: {'; '.join(last)}") from None

        def one_scene(what):
            shows([(0, 0, 1024, 768)], what, not_heads=halves)

        one_scene("one head at the start")
        # The first monitor takes the output's place; the second has no output of its own.
        xrandr(x, display, "--setmonitor", "left", "512/100x768/100+0+0", "default")
        xrandr(x, display, "--setmonitor", "right", "512/100x768/100+512+0", "none")
        check(sorted(xinerama_heads(display)) == halves,
              f"Xinerama's heads: {xinerama_heads(display)}")
        shows(halves, "two heads side by side")
        xrandr(x, display, "--delmonitor", "right")
        xrandr(x, display, "--delmonitor", "left")
        one_scene("one head again")
        check(prog.running(), "it ended")


def test_own_window_fits_the_head_it_opens_on():
    """An 800x600 head beside a 1024x768 one: the default size leaves room for a panel on the head
    under the window's corner, not on the whole 1824x768 screen."""
    cases = [(None, (0, 0, 720, 540)), ("+900+0", (900, 0, 922, 691))]
    with XSession(size=(2000, 1000)) as x:
        xephyr = types.SimpleNamespace(
            display=start_xephyr(x, ["+xinerama", "-screen", "800x600", "-screen", "1024x768"]))
        for geometry, place in cases:
            prog = x.start([VELMORA] + (["-geometry", geometry] if geometry else []),
                           env=dict(x.env, DISPLAY=xephyr.display))
            win = wait_until(lambda: own_window(xephyr), 10, "its own window")
            check(window_place(xephyr, win) == place,
                  f"{geometry or 'no -geometry'}: the window is at {window_place(xephyr, win)}, "
                  f"not {place}")
            prog.stop()
            wait_until(lambda: not own_window(xephyr), 10, "its window gone")


if __name__ == "__main__":
    run_tests(globals())
