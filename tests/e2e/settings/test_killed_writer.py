"""Our writer under Wine, killed at random moments while it writes: the settings file is always
the old one or the new one, with every other line, and the next write removes the temporary files
the killed writers left. The test command kills it 20 times; for a long
run give the count: VELMORA_KILLS=200 (with the environment up, see tests/e2e/README.md)."""

import os
import random
import re
import signal
import time

import harness as h
from harness import check, check_equal

# On the prefix's drive C: its Windows path is short and ASCII wherever the checkout lies.
WORK = os.path.join(h.DRIVE_C, "killed_writer_files")
KILLS = int(os.environ.get("VELMORA_KILLS", "20"))
START = b"; mine\r\n[Settings]\r\nA=a0\r\nKeep= 1\r\nB=b0\r\n"
FORM = re.compile(rb"; mine\r\n\[Settings\]\r\nA=a[0-9]+\r\nKeep= 1\r\nB=b[0-9]+\r\n\Z")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def test_killed_writer_leaves_a_whole_file():
    os.makedirs(WORK, exist_ok=True)
    path = os.path.join(WORK, "killed.ini")
    with open(path, "wb") as f:
        f.write(START)
    commands = os.path.join(WORK, "commands.txt")
    fields = [h.windows_path(path).encode("ascii"), b"Settings", b"A", b"a", b"1000000"]
    with open(commands, "w") as f:
        f.write("writes " + " ".join(x.hex() for x in fields) + "\n")
    rng = random.Random(5)
    whole = 0
    for kill in range(KILLS):
        before = read(path)
        writer = h.start("settings_probe.exe", [h.windows_path(commands)])
        # Kill it while it writes: after its first write has landed, at a random moment.
        h.wait_until(lambda: read(path) != before or not writer.running(), timeout=15,
                     interval=0.002, what="the writer's first write")
        check(writer.running(), f"kill {kill}: the writer ended by itself")
        time.sleep(rng.uniform(0, 0.02))
        os.kill(writer.pid, signal.SIGKILL)
        writer.popen.wait(10)
        data = read(path)
        if FORM.match(data):
            whole += 1
        else:
            print(f"kill {kill}: torn file {data[:120]!r}")
    left = [n for n in os.listdir(WORK) if n.endswith(".tmp")]
    print(f"{whole} of {KILLS} kills left a whole file; {len(left)} temporary files left behind")
    check_equal(whole, KILLS, "kills that left a whole file")
    # The next write removes what the killed writers left, and its own lock file goes with it.
    once = os.path.join(WORK, "once.txt")
    with open(once, "w") as f:
        f.write("writes " + " ".join(x.hex() for x in fields[:4] + [b"1"]) + "\n")
    writer = h.start("settings_probe.exe", [h.windows_path(once)])
    check_equal(writer.wait(30), 0, "the last writer's exit code")
    check_equal(writer.stdout().split(), ["writes", "0"], "the last writer's failed writes")
    check_equal(sorted(os.listdir(WORK)), ["commands.txt", "killed.ini", "once.txt"],
                "files after the next write")


if __name__ == "__main__":
    h.run_tests(globals())
