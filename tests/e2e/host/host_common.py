"""What the host's end-to-end tests share: copies of the bin folder with the renderer missing or
replaced, the stand-in renderer's controls, the host's cursor calls read from Wine's trace, and the
Linux process of this run's renderer."""

import os
import re
import shutil

import harness as h

# Copies live in a folder whose name has a blank, on the prefix's drive C: their Windows paths
# stay short wherever the checkout lies (a working folder or a program path longer than MAX_PATH
# does not start under Wine).
COPIES = os.path.join(h.DRIVE_C, "host copies")


def bin_copy(name, renderer="real"):
    """A copy of Velmora.scr in a fresh folder COPIES/<name>; renderer: "real" (Velmora.dll as
    built), "missing", "text" (a Velmora.dll that is not an executable), "folder" (a folder named
    Velmora.dll) or "stand_in" (the stand-in renderer under the name Velmora.dll). Returns the
    folder."""
    folder = os.path.join(COPIES, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy2(os.path.join(h.BIN, "Velmora.scr"), folder)
    target = os.path.join(folder, "Velmora.dll")
    if renderer == "real":
        shutil.copy2(os.path.join(h.BIN, "Velmora.dll"), target)
    elif renderer == "text":
        with open(target, "w") as f:
            f.write("not a program\n")
    elif renderer == "folder":
        os.makedirs(target)
    elif renderer == "stand_in":
        shutil.copy2(os.path.join(h.BIN, "stand_in_renderer.exe"), target)
    else:
        assert renderer == "missing", renderer
    return folder


def stand_in_env(delay_ms=0, mode="window", report=None):
    """Environment for a host whose folder holds the stand-in: it reaches the stand-in, which the
    host starts. report: a Linux path that receives the settings file as the stand-in found it."""
    env = {"VELMORA_STAND_IN": f"{delay_ms} {mode}"}
    if report:
        env["VELMORA_STAND_IN_REPORT"] = h.windows_path(report)
    return env


def remove_settings_folder():
    shutil.rmtree(h.SETTINGS_DIR, ignore_errors=True)


def settings_key_block(**keys):
    """A settings file with the music keys, as bytes (CP932 key names, CRLF)."""
    names = {"kind": "BGM区分", "track": "BGMﾘﾋﾟｰﾄ", "file": "BGMﾌｧｲﾙ"}
    lines = ["[Settings]"] + [f"{names[k]}={v}" for k, v in keys.items()]
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


_SHOW_CURSOR = re.compile(r"^([0-9a-f]+):trace:cursor:NtUserShowCursor (-?\d+), count=(-?\d+)")


def cursor_calls(prog, tid):
    """The ShowCursor calls of the thread `tid` (a Windows thread id) of a program started with
    debug="+cursor", as (show flag, display count after the call) pairs."""
    calls = []
    for line in prog.stderr().splitlines():
        m = _SHOW_CURSOR.match(line)
        if m and int(m.group(1), 16) == tid:
            calls.append((int(m.group(2)), int(m.group(3))))
    return calls


def cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode("utf-8", "replace")
    except OSError:
        return ""


def renderer_pid(timeout=15):
    """The Linux pid of this run's Velmora.dll process."""
    run_id = h.load_state()["run_id"]

    def find():
        for name in os.listdir("/proc"):
            if name.isdigit() and "Velmora.dll" in cmdline(name):
                try:
                    with open(f"/proc/{name}/environ", "rb") as f:
                        if f"VELMORA_E2E_RUN={run_id}".encode() in f.read():
                            return int(name)
                except OSError:
                    pass
        return None
    return h.wait_until(find, timeout, interval=0.02, what="the renderer process")
