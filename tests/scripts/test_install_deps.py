"""scripts/install-deps.sh waits while another package manager holds its locks (a fresh machine's
first automatic upgrade) and says so, instead of failing at once; it gives up with a message when
the lock stays held too long. The script's waiting function runs against lock files of the test's
own, held the way apt and dpkg hold theirs (fcntl locks), so nothing is installed and the machine's
own package state is never touched. The holder lets go only when the test tells it to."""

import os
import subprocess
import sys
import tempfile
import time

from testkit import check, run_tests, stop_pid

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                      "scripts", "install-deps.sh")
HOLDER = """
import fcntl, sys
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.readline()
fcntl.lockf(f, fcntl.LOCK_UN)
print("let go", flush=True)
"""


def hold(path):
    """A process that holds an fcntl lock on the file until let_go."""
    proc = subprocess.Popen([sys.executable, "-c", HOLDER, path], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True)
    check(proc.stdout.readline().strip() == "held", "the holder did not take the lock")
    return proc


def let_go(holder):
    holder.stdin.write("\n")
    holder.stdin.flush()
    check(holder.stdout.readline().strip() == "let go", "the holder did not let go")


def start_waiting(seconds, *paths):
    return subprocess.Popen(
        ["bash", "-c", 'source "$0"; wait_for_locks "$@"', SCRIPT, str(seconds), *paths],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def test_waits_for_a_held_lock_and_gives_up_when_it_stays_held():
    folder = tempfile.mkdtemp(prefix="velmora-locks-")
    free, held = os.path.join(folder, "lock"), os.path.join(folder, "lock-frontend")
    for path in (free, held):
        open(path, "w").close()
    missing = os.path.join(folder, "no-such-lock")
    # (what, budget in s, whether `held` is held, files, status)
    cases = [
        ("free and missing files", 5, False, [free, missing], 0),
        ("held, then let go", 60, True, [free, held], 0),
        ("held beyond the budget", 1, True, [held], 1),
    ]
    for what, budget, holding, paths, status in cases:
        holder = hold(held) if holding else None
        try:
            waiting = start_waiting(budget, *paths)
            first = ""
            if holding:
                first = waiting.stdout.readline()
                check(first.startswith("Waiting for") and held in first
                      and f"process {holder.pid} (python3)" in first,
                      f"{what}: not a line naming the file and its holder: {first!r}")
            if holding and status == 0:
                time.sleep(2)  # two of its looks at the lock
                check(waiting.poll() is None, f"{what}: it returned while the lock was held")
                let_go(holder)
            out, err = waiting.communicate(timeout=60)
            if holding and status == 1:
                check(holder.poll() is None, f"{what}: the holder ended before the wait gave up")
        finally:
            if holder:
                stop_pid(holder)
        said = first + out + err
        check(waiting.returncode == status, f"{what}: status {waiting.returncode}: {said}")
        if not holding:
            check(said == "", f"{what}: said {said!r}")
        elif status == 0:
            check(out.startswith("The package manager is free after") and not err,
                  f"{what}: {said!r}")
        else:
            check(held in err and "still held" in err, f"{what}: no message on giving up: {err!r}")


if __name__ == "__main__":
    run_tests(globals())
