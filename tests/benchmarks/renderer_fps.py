"""Frames per second of the renderer under Wine at 1024x768, beside those of a bare clear-and-swap
loop in the same environment, and their ratio. Run by scripts/bench-renderer-fps.sh inside an
environment brought up by tests/e2e/env_up.py.

bench_renderer.exe is Velmora.dll built again from its own sources and libraries, with only its
frame step counted (and ended after the fixed time); bench_bare_loop.exe opens the same kind of
window and only clears and swaps. Each prints "frames N seconds S fps F"."""

import re
import sys

import harness as h


def run(program, seconds):
    prog = h.start(program, extra_env={"VELMORA_BENCH_SECONDS": str(seconds)})
    code = prog.wait(seconds + 60)
    out = prog.stdout()
    m = re.search(r"frames (\d+) seconds ([\d.]+) fps ([\d.]+)", out)
    if code != 0 or not m:
        sys.exit(f"{program}: exit code {code}, output {out!r}\n{prog.stderr()[-2000:]}")
    return int(m.group(1)), float(m.group(2)), float(m.group(3))


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 5.0
    h.write_settings("[Settings]\nWidth= 1024\nHeight= 768\n")
    bare = run("bench_bare_loop.exe", seconds)
    scene = run("bench_renderer.exe", seconds)
    h.remove_settings()
    print(f"bare clear-and-swap loop : {bare[2]:8.1f} fps ({bare[0]} frames in {bare[1]:.2f} s)")
    print(f"renderer (the scene)     : {scene[2]:8.1f} fps ({scene[0]} frames in {scene[1]:.2f} s)")
    print(f"renderer / bare loop     : {scene[2] / bare[2]:8.3f}")


if __name__ == "__main__":
    main()
