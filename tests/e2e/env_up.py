"""Brings the end-to-end environment up once per test run (CTest fixture setup):
a private Xvfb display, a fresh Wine prefix in the build directory, and one long-lived Wine
process (the test driver in hold mode) that keeps the Wine server and desktop warm.
Everything started is recorded by process id in the state file; env_down.py stops it."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import env_down  # noqa: E402

WIDTH, HEIGHT = harness.SCREEN_SIZE

REGISTRY = r"""REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"="pulse"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"DejaVu Sans"=hex(7):{font_link}

"""


def log(text):
    print(f"env_up: {text}", flush=True)


def start_xvfb(state):
    # A white root window; a session of its own, so that a signal to the test's group spares it.
    xvfb, display = harness.testkit.start_xvfb(
        (WIDTH, HEIGHT), 90, 399, os.path.join(harness.STATE_DIR, "logs", "xvfb.log"),
        args=["-wr"], new_session=True)
    state["display"] = display
    state["xvfb_pid"] = xvfb.pid
    harness.save_state(state)
    return display


def run_wine(state, args, timeout, what, tries=1):
    began = time.time()
    for attempt in range(1, tries + 1):
        r = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout,
                           env=harness.wine_env(state=state))
        if r.returncode == 0 or attempt == tries:
            break
        log(f"{what} failed with exit code {r.returncode}; once more after the Wine server settles")
        subprocess.run(["wineserver", "-w"], stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=60, env=harness.wine_env(state=state))
    if r.returncode != 0:
        sys.stderr.write(r.stderr.decode("utf-8", "replace")[-3000:])
        raise SystemExit(f"env_up: {what} failed with exit code {r.returncode}")
    log(f"{what}: {time.time() - began:.1f} s")


def font_link_bytes():
    value = "ipag.ttf,IPAGothic".encode("ascii") + b"\0\0"
    return ",".join(f"{b:02x}" for b in value)


def start_hold(state):
    hold = subprocess.Popen(["wine", harness.DRIVER, "hold"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=harness.wine_env(state=state), start_new_session=True)
    state["hold_pid"] = hold.pid
    harness.save_state(state)
    ready, _, _ = select.select([hold.stdout], [], [], 60)
    line = hold.stdout.readline() if ready else b""
    if b"ready" not in line:
        raise SystemExit("env_up: the driver's hold process did not come up")
    return hold


def tagged_processes(run_id):
    """(pid, name) of every process that carries this run's tag in its environment."""
    tag = f"VELMORA_E2E_RUN={run_id}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if tag not in f.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/comm") as f:
                found.append((int(entry), f.read().strip()))
        except OSError:
            continue
    return found


def main():
    began = time.time()
    if not os.path.exists(harness.DRIVER):
        raise SystemExit(f"env_up: the test driver is missing: {harness.DRIVER} (build the cross tree)")
    os.makedirs(os.path.join(harness.STATE_DIR, "logs"), exist_ok=True)
    if os.path.exists(harness.STATE_FILE):
        log("stopping what an earlier run left behind")
        env_down.tear_down()

    state = {"run_id": uuid.uuid4().hex, "prefix": harness.PREFIX, "bin": harness.BIN, "started": [],
             "private_dir": tempfile.mkdtemp(prefix="velmora-")}
    harness.save_state(state)
    display = start_xvfb(state)
    log(f"Xvfb {display} ({WIDTH}x{HEIGHT}x24), pid {state['xvfb_pid']}")

    if os.path.exists(harness.PREFIX):
        shutil.rmtree(harness.PREFIX)
    run_wine(state, ["wineboot", "-i"], 180, "wineboot -i")
    # The new prefix is still being written when wineboot returns; an import that raced it once
    # failed with no word, so it waits for the server and is tried a second time.
    run_wine(state, ["wineserver", "-w"], 60, "wineserver -w")
    reg = os.path.join(harness.STATE_DIR, "prefix-settings.reg")
    with open(reg, "w", newline="\r\n") as f:
        f.write(REGISTRY.format(font_link=font_link_bytes()))
    run_wine(state, ["wine", "reg", "import", harness.windows_path(reg)], 60, "registry settings",
             tries=2)
    run_wine(state, ["wineserver", "-w"], 60, "wineserver -w")

    start_hold(state)
    state["wine_pids"] = [pid for pid, _ in tagged_processes(state["run_id"])]
    harness.save_state(state)
    log(f"hold pid {state['hold_pid']}; Wine processes {state['wine_pids']}")
    log(f"ready in {time.time() - began:.1f} s; prefix {harness.PREFIX}")


if __name__ == "__main__":
    main()
