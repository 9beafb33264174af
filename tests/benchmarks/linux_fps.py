"""velmora's figures in a private Xvfb at 1024x768: frames per second with -delay 0 beside a bare
clear-and-swap loop in the same display, and the CPU share of the real program at its default
delay. Run by scripts/bench-linux.sh with the native build's bin folder as its argument.

bench_velmora is velmora rebuilt from its own sources and libraries, with only its frame step
counted (and ended after the fixed time); bench_x11_bare_loop opens the same kind of window and
only clears and swaps. Each prints "frames N seconds S fps F"."""

import os
import re
import sys
import time

from xsession import XSession


def counted_run(x, program, args, seconds):
    prog = x.start([program, *args], extra_env={"VELMORA_BENCH_SECONDS": str(seconds)})
    code = prog.wait(seconds + 60)
    m = re.search(r"frames (\d+) seconds ([\d.]+) fps ([\d.]+)", prog.stdout())
    if code != 0 or not m:
        sys.exit(f"{program}: exit status {code}, output {prog.stdout()!r} {prog.stderr()[-2000:]}")
    return int(m.group(1)), float(m.group(2)), float(m.group(3))


def cpu_seconds(pid):
    """User and system time of all the process's threads so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(x, program, seconds):
    prog = x.start([program])
    time.sleep(1.0)  # past the start-up
    cpu0, t0 = cpu_seconds(prog.pid), time.monotonic()
    time.sleep(seconds)
    cpu1, t1 = cpu_seconds(prog.pid), time.monotonic()
    prog.proc.terminate()
    prog.wait(5)
    return (cpu1 - cpu0) / (t1 - t0)


def main():
    bin_dir = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    with XSession(size=(1024, 768)) as x:
        bare = counted_run(x, os.path.join(bin_dir, "bench_x11_bare_loop"), [], seconds)
        fast = counted_run(x, os.path.join(bin_dir, "bench_velmora"), ["-delay", "0"], seconds)
        paced = counted_run(x, os.path.join(bin_dir, "bench_velmora"), [], seconds)
        share = cpu_share(x, os.path.join(bin_dir, "velmora"), 10.0)
    print(f"bare clear-and-swap loop   : {bare[2]:8.1f} fps ({bare[0]} frames in {bare[1]:.2f} s)")
    print(f"velmora -delay 0           : {fast[2]:8.1f} fps ({fast[0]} frames in {fast[1]:.2f} s)")
    print(f"velmora / bare loop        : {fast[2] / bare[2]:8.3f}")
    print(f"velmora, default delay     : {paced[2]:8.1f} fps ({paced[0]} frames in {paced[1]:.2f} s)")
    print(f"CPU, default delay, 10 s   : {share * 100:8.1f} % of one core")


if __name__ == "__main__":
    main()
