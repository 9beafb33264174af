"""Host benchmarks under Wine (not tests): run by scripts/bench-host.sh inside an environment
brought up by tests/e2e/env_up.py.

  bench_host.py [runs]          the host's CPU share over 10 s of run mode; the time from Escape
                                (the renderer's window going) to the host's exit, over `runs` runs;
                                the time from the host's start to the renderer's first frame
  bench_host.py --soak SECONDS [mp3|wav]
                                both processes' memory, handle count and GDI object count every
                                10 s for SECONDS, and how much each grew; with a music file of
                                that kind (a 2 s tone, played into a private sound server)
"""

import os
import statistics
import sys
import time

import subprocess

import harness as h
import sound
from host_common import cmdline, renderer_pid, settings_key_block



def cpu_seconds(pid):
    """Time the process's threads have run on a CPU (the scheduler's nanoseconds)."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def alive(pid):
    """Running: not gone and not a zombie (the renderer is a child of the host's process)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def first_frame_seconds(started, vc):
    """Polls the renderer's window until it shows the scene (many colours); seconds since start.
    Resolution: one driver call, about 0.1 s."""
    shot = os.path.join(h.STATE_DIR, "bench frame.bmp")
    while time.time() - started < 30:
        image = h.capture_window(vc["hwnd"], shot)
        colours = image.getcolors(maxcolors=1 << 16)
        if colours is None or len(colours) >= 10:
            return time.time() - started
    return float("nan")


def start_run_mode(music=None, extra_env=None):
    """Run mode without music, or with the music file (a Linux path inside the prefix)."""
    if music is None:
        h.remove_settings()
    else:
        h.write_settings(settings_key_block(kind=" 2", track=" 0", file=h.windows_path(music)))
    started = time.time()
    prog = h.start("Velmora.scr", ["/s"], extra_env=extra_env)
    vc = h.wait_window(title="Orvane_VC", timeout=20)
    h.check("Velmora.scr" in cmdline(prog.pid), f"pid {prog.pid} is not the host: {cmdline(prog.pid)}")
    return prog, vc, started


def end_run_mode(prog, vc, renderer):
    h.driver("key", vc["hwnd"], "ESCAPE")
    pressed = time.time()
    renderer_end = None
    while prog.poll() is None and time.time() - pressed < 10:
        if renderer_end is None and not alive(renderer):
            renderer_end = time.time()
        time.sleep(0.002)
    host_end = time.time()
    renderer_end = renderer_end or host_end
    return host_end - pressed, host_end - renderer_end


def bench(runs):
    print(f"cores: {os.cpu_count()}")

    prog, vc, started = start_run_mode()
    frame = first_frame_seconds(started, vc)
    renderer = renderer_pid()
    print(f"host process (pid {prog.pid})              : {cmdline(prog.pid)}")
    time.sleep(1.0)
    host_before, renderer_before, t0 = cpu_seconds(prog.pid), cpu_seconds(renderer), time.time()
    time.sleep(10.0)
    host_cpu = (cpu_seconds(prog.pid) - host_before) / (time.time() - t0)
    renderer_cpu = (cpu_seconds(renderer) - renderer_before) / (time.time() - t0)
    ends = [end_run_mode(prog, vc, renderer)]
    print(f"host start to the renderer's first frame : {frame * 1000:7.0f} ms (±100 ms polling)")
    print(f"host CPU over 10 s of run mode           : {host_cpu * 100:7.3f} % of a core "
          f"(target <= 0.5 %; renderer {renderer_cpu * 100:.0f} %)")

    for _ in range(runs - 1):
        prog, vc, _ = start_run_mode()
        renderer = renderer_pid()
        time.sleep(0.3 + 0.5 * len(ends) / runs)  # spread Escape over the watch's 500 ms phase
        ends.append(end_run_mode(prog, vc, renderer))
    after_escape = [e[0] * 1000 for e in ends]
    after_renderer = [e[1] * 1000 for e in ends]
    print(f"Escape to host exit, {runs} runs            : median {statistics.median(after_escape):5.0f} ms, "
          f"max {max(after_escape):5.0f} ms (target <= 550 ms)")
    print(f"renderer process end to host exit        : median {statistics.median(after_renderer):5.0f} ms, "
          f"max {max(after_renderer):5.0f} ms")


def object_counts(window):
    """Handles and GDI objects of the process that owns the window, as the system counts them."""
    found = h.driver("counts", window["hwnd"])[0]
    return found["handles"], found["gdi"]


SOAK_COLUMNS = ("memory KiB", "handles", "GDI objects")


def soak_sample(prog, renderer, host_window, vc):
    return {"host": (rss_kib(prog.pid), *object_counts(host_window)),
            "renderer": (rss_kib(renderer), *object_counts(vc))}


def soak_music(kind):
    """A 2 s tone of that kind ("mp3" or "wav") inside the prefix; its path."""
    wav = os.path.join(h.DRIVE_C, "soak tone.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "2", "sine",
                    "440", "vol", "0.5"], check=True, capture_output=True)
    if kind == "wav":
        return wav
    mp3 = os.path.join(h.DRIVE_C, "soak tone.mp3")
    subprocess.run(["sox", wav, mp3], check=True, capture_output=True)
    return mp3


def soak(seconds, kind=None):
    server = None
    if kind is not None:
        server = sound.SoundServer("soak_sound").start()
    try:
        soak_run(seconds, kind and soak_music(kind), server)
    finally:
        if server is not None:
            server.stop()


def soak_run(seconds, music, server):
    prog, vc, _ = start_run_mode(music, server and server.env())
    if server is not None:
        with server.capture("soak start.raw") as cap:
            cap.wait_for_sound(timeout=15)
        print(f"the music plays: {music}")
    renderer = renderer_pid()
    host_window = h.wait_window(title="Orvane_Main", timeout=10)
    samples = []
    # Named before the first line too: the summary, which names them again, comes only at the end.
    print("each line: seconds, then per program: " + ", ".join(SOAK_COLUMNS), flush=True)
    began = time.time()
    while True:
        at = time.time() - began
        samples.append((at, soak_sample(prog, renderer, host_window, vc)))
        line = "  ".join(f"{who} " + " ".join(f"{v:8d}" for v in values)
                         for who, values in samples[-1][1].items())
        print(f"{at:7.0f} s  {line}", flush=True)
        if time.time() - began >= seconds:
            break
        time.sleep(10.0)
    h.check(prog.running(), "the host ended during the soak")
    end_run_mode(prog, vc, renderer)
    print("columns: " + ", ".join(SOAK_COLUMNS))
    first, last = samples[min(1, len(samples) - 1)], samples[-1]  # after the first 10 s of warm-up
    span_min = max((last[0] - first[0]) / 60, 1e-9)
    for who in ("host", "renderer"):
        for index, column in enumerate(SOAK_COLUMNS):
            values = [s[1][who][index] for s in samples]
            growth = last[1][who][index] - first[1][who][index]
            print(f"{who:8s} {column:12s} from {first[0]:.0f} s to {last[0]:.0f} s: "
                  f"{first[1][who][index]} -> {last[1][who][index]} ({growth:+d}, "
                  f"{growth / span_min:+.2f}/min), min {min(values)}, max {max(values)}")


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--soak":
        soak(float(sys.argv[2]), sys.argv[3] if len(sys.argv) > 3 else None)
    else:
        bench(int(sys.argv[1]) if len(sys.argv) > 1 else 5)


if __name__ == "__main__":
    try:
        main()
    finally:
        h.stop_all()
