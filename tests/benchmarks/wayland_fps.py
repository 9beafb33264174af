"""velmora-wayland's frame rate beside a bare clear-and-swap loop on the same compositor: a
private headless sway of one 1024x768 output whose refresh (1000 Hz) is well above what either
draws, so that the client and not the output's clock sets the rate. Both pace themselves on the
compositor's frame callbacks. Rounds alternate, bare loop then velmora-wayland, so that a change
of the machine's load touches both alike; the ratio of each round's pair and their median are
printed. Run by scripts/bench-wayland.sh with the native build's bin folder as its argument.

bench_velmora_wayland is velmora-wayland rebuilt from its own sources and libraries, with only
its frame step counted (and ended after the fixed time); bench_wayland_bare_loop uses the same
surfaces and pacing and only clears and swaps. Each prints "frames N seconds S fps F"."""

import os
import statistics
import sys

from linux_fps import counted_run  # the X11 benchmark's: start, wait, read its figures
from wayland_session import Sway

ROUNDS = 3


def main():
    bin_dir = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    bare_fps, velmora_fps = [], []
    with Sway([(1024, 768, 1)]) as sway:
        sway.swaymsg("output HEADLESS-1 mode 1024x768@1000Hz")
        for _ in range(ROUNDS):
            bare_fps.append(counted_run(sway, os.path.join(bin_dir, "bench_wayland_bare_loop"),
                                        [], seconds)[2])
            velmora_fps.append(counted_run(sway, os.path.join(bin_dir, "bench_velmora_wayland"),
                                           ["-delay", "0"], seconds)[2])
    ratios = [v / b for v, b in zip(velmora_fps, bare_fps)]
    for i, (b, v, r) in enumerate(zip(bare_fps, velmora_fps, ratios), 1):
        print(f"round {i}: bare clear-and-swap loop {b:8.1f} fps, velmora-wayland -delay 0 "
              f"{v:8.1f} fps, ratio {r:.3f}")
    print(f"velmora-wayland / bare loop (median of {ROUNDS} rounds): {statistics.median(ratios):.3f}")


if __name__ == "__main__":
    main()
