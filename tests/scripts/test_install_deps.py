"""scripts/install-deps.sh waits while another package manager holds its locks (a fresh machine's
first automatic upgrade) and says so, instead of failing at once; it gives up with a message when
the lock stays held too long. The script's waiting function runs against lock files of the test's
own, held the way apt and dpkg hold theirs (fcntl locks), so nothing is installed and the machine's
own package state is never touched."""

import os
import subprocess
import sys
import tempfile
import time

from testkit import check, run_tests, stop_pid

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                      "scripts", "install-deps.sh")
HOLDER = """
import fcntl, sys, time
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(float(sys.argv[2]))
fcntl.lockf(f, fcntl.LOCK_UN)
print(time.monotonic(), flush=True)
"""


def hold(path, seconds):
    """A process that holds an fcntl lock on the file for the given time, then lets go and says
    when (on the monotonic clock, which all processes share)."""
    proc = subprocess.Popen([sys.executable, "-c", HOLDER, path, str(seconds)],
                            stdout=subprocess.PIPE, text=True)
    check(proc.stdout.readline().strip() == "held", "the holder did not take the lock")
    return proc


def wait_for_locks(seconds, *paths):
    return subprocess.run(
        ["bash", "-c", 'source "$0"; wait_for_locks "$@"', SCRIPT, str(seconds), *paths],
        capture_output=True, text=True, timeout=60)


def test_waits_for_a_held_lock_and_gives_up_when_it_stays_held():
    folder = tempfile.mkdtemp(prefix="velmora-locks-")
    free, held = os.path.join(folder, "lock"), os.path.join(folder, "lock-frontend")
    for path in (free, held):
        open(path, "w").close()
    missing = os.path.join(folder, "no-such-lock")
    # (what, budget in s, the holder's time on `held` or None, files, status)
    cases = [
        ("free and missing files", 5, None, [free, missing], 0),
        ("held for 2 s, waited for", 30, 2, [free, held], 0),
        ("held beyond the budget", 1, 20, [held], 1),
    ]
    for what, budget, holding, paths, status in cases:
        holder = hold(held, holding) if holding else None
        try:
            result = wait_for_locks(budget, *paths)
            returned = time.monotonic()
            still_held = holder is not None and holder.poll() is None
            if holder and status == 0:
                released = float(holder.stdout.readline())
        finally:
            if holder:
                stop_pid(holder)
        said = result.stdout + result.stderr
        check(result.returncode == status, f"{what}: status {result.returncode}: {said}")
        if not holding:
            check(said == "", f"{what}: said {said!r}")
            continue
        waiting = [l for l in result.stdout.splitlines() if l.startswith("Waiting for")]
        check(len(waiting) == 1 and held in waiting[0]
              and f"process {holder.pid} (python3)" in waiting[0],
              f"{what}: not one line naming the file and its holder: {result.stdout!r}")
        if status == 0:
            check(released <= returned, f"{what}: returned {released - returned:.2f} s "
                  "before the lock was let go")
            check(result.stdout.splitlines()[-1].startswith("The package manager is free after"),
                  f"{what}: {result.stdout!r}")
        else:
            check(still_held, f"{what}: the holder ended before the wait gave up")
            check(held in result.stderr and "still held" in result.stderr,
                  f"{what}: no message on giving up: {result.stderr!r}")


if __name__ == "__main__":
    run_tests(globals())
