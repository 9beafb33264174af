"""What velmora costs the other clients of its display, in a private Xvfb at 1024x768, on each GL
path Mesa offers there: the default (direct rendering, llvmpipe through the DRI loader) and
LIBGL_ALWAYS_SOFTWARE=1. (Xvfb's indirect GLX, even with +iglx, gives no context velmora can draw
with.) For each: another client's round trips (XSync,
round_trips.c) on the idle server and while velmora runs on its own window with -delay 0 and at its
default delay, as medians of batches and the ratio to the idle server; how many of 20 stops
(SIGSTOP) of velmora keep that client waiting beyond 1 s; and velmora's frames per second with
-delay 0 (bench_velmora). Run by scripts/bench-linux.sh:

    linux_round_trips.py <bin folder> <round_trips program>"""

import os
import re
import signal
import statistics
import sys
import time

from xsession import OtherClient, XSession, process_state, wait_until

PATHS = [("direct rendering (llvmpipe)", {}),
         ("LIBGL_ALWAYS_SOFTWARE=1", {"LIBGL_ALWAYS_SOFTWARE": "1"})]
BATCHES, PER_BATCH, PAUSE_US = 10, 200, 2000  # round trips now and then, as a user's client asks


def batch_medians(client):
    return [client.round_trips(PER_BATCH, PAUSE_US, timeout=60)[0] * 1000 for _ in range(BATCHES)]


def blocked_stops(client, pid, stops=20):
    blocked = 0
    for i in range(stops):
        time.sleep(0.05 + (i % 7) * 0.013)  # stops at different points of the frame
        os.kill(pid, signal.SIGSTOP)
        wait_until(lambda: process_state(pid) == "T", 5, "the stop")
        blocked += client.round_trips(1) is None
        os.kill(pid, signal.SIGCONT)
    return blocked


def frame_rate(x, program, env):
    prog = x.start([program, "-delay", "0"], extra_env=dict(env, VELMORA_BENCH_SECONDS="5"))
    prog.wait(60)
    m = re.search(r"fps ([\d.]+)", prog.stdout())
    return float(m.group(1)) if m else float("nan")


def show(what, medians, idle=None):
    ratio = f"   x{statistics.median(medians) / statistics.median(idle):5.2f} idle" if idle else ""
    print(f"  {what:34s}: median {statistics.median(medians):6.3f} ms "
          f"(batches {min(medians):.3f}-{max(medians):.3f}){ratio}", flush=True)


def main():
    bin_dir, round_trips = sys.argv[1], sys.argv[2]
    velmora = os.path.join(bin_dir, "velmora")
    for name, gl_env in PATHS:
        print(f"{name}:", flush=True)
        with XSession(size=(1024, 768)) as x, OtherClient(x, round_trips) as client:
            idle = batch_medians(client)
            show("round trips, idle server", idle)
            for delay in ("0", None):
                prog = x.start([velmora] + (["-delay", delay] if delay else []), extra_env=gl_env)
                time.sleep(1.5)  # past the start-up
                label = f"-delay {delay}" if delay else "default delay"
                show(f"round trips, velmora {label}", batch_medians(client), idle)
                print(f"  {'stops blocking beyond 1 s, ' + label:34s}: "
                      f"{blocked_stops(client, prog.pid)} of 20", flush=True)
                prog.stop()
            fps = frame_rate(x, os.path.join(bin_dir, "bench_velmora"), gl_env)
            print(f"  {'velmora -delay 0':34s}: {fps:6.1f} fps", flush=True)


if __name__ == "__main__":
    main()
