"""Frames per second of the renderer under Wine with two monitors against one, in the same run on
the same display (two_heads.py: Xephyr with a 1024x768 and an 800x600 head). With two heads every
frame draws the scene twice; with Wine's XRandR path switched on Wine reports a single monitor and
the renderer draws it once, in its 1024x768 window. Rounds alternate so that a change in the
machine's load falls on both alike. Prints each run, the means and the ratio two / one.
Run by scripts/bench-two-heads.sh."""

import os
import re
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import two_heads  # noqa: E402

two_heads.use_state_dir(os.environ["VELMORA_BENCH_STATE_DIR"])
import harness as h  # noqa: E402


def run(seconds):
    prog = h.start("bench_renderer.exe", extra_env={"VELMORA_BENCH_SECONDS": str(seconds)})
    code = prog.wait(seconds + 60)
    out = prog.stdout()
    m = re.search(r"frames (\d+) seconds ([\d.]+) fps ([\d.]+)", out)
    if code != 0 or not m:
        sys.exit(f"bench_renderer.exe: exit code {code}, output {out!r}\n{prog.stderr()[-2000:]}")
    return float(m.group(3))


def monitors():
    return [tuple(m["rect"]) for m in h.driver("monitors")]


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 5.0
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    two_heads.up()
    try:
        h.write_settings("[Settings]\nWidth= 1024\nHeight= 768\n")
        fps = {1: [], 2: []}
        for r in range(rounds):
            for heads, use_xrandr in ((2, False), (1, True)):
                two_heads.set_use_xrandr(use_xrandr)
                seen = monitors()
                if len(seen) != heads:
                    sys.exit(f"expected {heads} monitor(s), Wine reports {seen}")
                fps[heads].append(run(seconds))
                print(f"round {r + 1}, {heads} monitor(s) {seen}: {fps[heads][-1]:8.1f} fps",
                      flush=True)
        one, two = statistics.mean(fps[1]), statistics.mean(fps[2])
        print(f"one monitor  (1024x768)          : {one:8.1f} fps")
        print(f"two monitors (1024x768, 800x600) : {two:8.1f} fps")
        print(f"two / one                        : {two / one:8.3f}")
    finally:
        two_heads.down()


if __name__ == "__main__":
    main()
