"""Takes the end-to-end environment down (CTest fixture cleanup): stops, by process id, whatever
env_up.py and the tests started, and lets the run's Wine server end. The prefix stays in the build
directory for a look after the run; the next env_up.py makes a fresh one."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def log(text):
    print(f"env_down: {text}", flush=True)


def carries_tag(pid, run_id):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            return f"VELMORA_E2E_RUN={run_id}".encode() in f.read().split(b"\0")
    except OSError:
        return False


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def tagged_pids(run_id):
    return [int(e) for e in os.listdir("/proc") if e.isdigit() and carries_tag(int(e), run_id)]


def tear_down():
    try:
        state = harness.load_state()
    except harness.TestFailure:
        log("no state file: nothing to stop")
        return
    run_id = state.get("run_id", "")
    # Programs the tests left running, then the hold process: only pids that still carry our tag.
    pids = [p["pid"] for p in state.get("started", [])] + [state.get("hold_pid")]
    for pid in pids:
        if pid and carries_tag(pid, run_id):
            harness.stop_pid(pid)
    # With no client left the Wine server ends by itself within a few seconds.
    if os.path.isdir(harness.PREFIX):
        try:
            subprocess.run(["wineserver", "-w"], env=harness.wine_env(state=state), timeout=15,
                           stdin=subprocess.DEVNULL, capture_output=True)
        except subprocess.TimeoutExpired:
            pass
    leftovers = tagged_pids(run_id) if run_id else []
    for pid in leftovers:
        harness.stop_pid(pid, grace=2)
    if leftovers:
        log(f"stopped leftover Wine processes {leftovers}")
    xvfb = state.get("xvfb_pid")
    if xvfb and harness.pid_alive(xvfb) and process_name(xvfb) == "Xvfb":
        harness.stop_pid(xvfb)
    if state.get("private_dir"):
        shutil.rmtree(state["private_dir"], ignore_errors=True)
    os.replace(harness.STATE_FILE, harness.STATE_FILE + ".last")
    log(f"stopped; display {state.get('display')} released")


if __name__ == "__main__":
    began = time.time()
    tear_down()
    log(f"done in {time.time() - began:.1f} s")
