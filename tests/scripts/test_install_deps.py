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


def test_sourced_it_only_defines_its_functions():
    """Sourced the way the tests source it, with the script's own name as $0: nothing of the
    install part runs (here a stand-in dpkg-query notes any look at the packages and says each is
    installed), whatever the machine's packages are doing meanwhile."""
    folder = tempfile.mkdtemp(prefix="velmora-sourced-")
    looks = os.path.join(folder, "looks")
    with open(os.path.join(folder, "dpkg-query"), "w") as f:
        f.write(f'#!/bin/sh\necho "$*" >>"{looks}"\nprintf "install ok installed"\n')
    os.chmod(os.path.join(folder, "dpkg-query"), 0o755)
    r = subprocess.run(["bash", "-c", 'source "$0" --linux; echo "wait_for_locks: $(type -t wait_for_locks)"',
                        SCRIPT], capture_output=True, text=True, timeout=60,
                       env=dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"]))
    looked = open(looks).read() if os.path.exists(looks) else ""
    check(r.stdout == "wait_for_locks: function\n" and not looked,
          f"sourced: said {r.stdout + r.stderr!r}, looked at packages {looked.count(chr(10))} times")


# Locks taken and let go all the time, as on a busy machine (a package manager at work, builds,
# browsers): several processes, each locking and unlocking files of its own in turn.
CHURN = """
import fcntl, os, sys, time
files = [open(os.path.join(sys.argv[1], f"churn-{os.getpid()}-{i}"), "w") for i in range(40)]
end = time.time() + float(sys.argv[2])
while time.time() < end:
    for f in files:
        fcntl.lockf(f, fcntl.LOCK_EX)
    for f in files:
        fcntl.lockf(f, fcntl.LOCK_UN)
"""


def test_among_locks_that_come_and_go_a_free_lock_is_free_and_a_held_one_held():
    folder = tempfile.mkdtemp(prefix="velmora-churn-")
    free, held = os.path.join(folder, "lock"), os.path.join(folder, "held")
    for path in (free, held):
        open(path, "w").close()
    holder = hold(held)
    churners = [subprocess.Popen([sys.executable, "-c", CHURN, folder, "30"]) for _ in range(6)]
    try:
        time.sleep(0.5)
        r = subprocess.run(
            ["bash", "-c", 'source "$0"; for i in $(seq 20); do wait_for_locks 1 "$1" || exit; done; '
             'for i in $(seq 100); do [ -n "$(lock_holder "$2")" ] || '
             '{ echo "look $i: no holder of the held lock"; exit 1; }; done',
             SCRIPT, free, held], capture_output=True, text=True, timeout=120)
    finally:
        for churner in churners:
            stop_pid(churner)
        stop_pid(holder)
    check(r.returncode == 0 and r.stdout == "" and r.stderr == "",
          f"20 looks at a free lock and 100 at a held one among others: status {r.returncode}, said "
          f"{(r.stdout + r.stderr)[:400]!r}")


# Inside a mount namespace of its own: two fresh tmpfs file systems, whose first files have the
# same inode number on different devices, and a layered (overlay) one on top of the second (whose
# locks some kernels list under the device below it). A lock is held on a file of the first, then one
# on the layered one's, with a wait on each file after each.
SAME_INODE = r"""
set -e
top=$(mktemp -d /tmp/velmora-inodes.XXXXXX)
mkdir "$top/a" "$top/b" "$top/layered"
mount -t tmpfs -o size=1m velmora-a "$top/a"
mount -t tmpfs -o size=1m velmora-b "$top/b"
: >"$top/a/lock"
: >"$top/b/lock"
mkdir "$top/b/lower" "$top/b/upper" "$top/b/work"
mount -t overlay -o "lowerdir=$top/b/lower,upperdir=$top/b/upper,workdir=$top/b/work" velmora-o \
  "$top/layered"
: >"$top/layered/lock"
stat -L -c 'file %d %i' "$top/a/lock" "$top/b/lock"
source "$SCRIPT"
for held in a/lock layered/lock; do
  coproc HOLD { exec python3 -c "$HOLDER" "$top/$held"; }
  read -r said <&"${HOLD[0]}"
  echo "holder $said"
  for file in a/lock b/lock layered/lock; do
    set +e
    wait_for_locks 1 "$top/$file" >"$top/out" 2>&1
    echo "$held: $file status $? $(tr '\n' ' ' <"$top/out")"
    echo "$held: $file in the list [$(lock_in_list "$top/$file")]"
    set -e
  done
  kill "$HOLD_PID"
  wait "$HOLD_PID" || true
done
umount "$top/layered" "$top/b" "$top/a"
rm -rf "$top"
"""


def test_a_lock_on_another_file_systems_file_of_the_same_inode_is_not_waited_for():
    if os.geteuid() != 0:
        print("(needs root for its two file systems: not run)", flush=True)
        return
    r = subprocess.run(["unshare", "--mount", "--propagation", "private", "bash", "-c", SAME_INODE],
                       env=dict(os.environ, HOLDER=HOLDER, SCRIPT=SCRIPT), capture_output=True,
                       text=True, timeout=60)
    lines = r.stdout.splitlines()
    files = [line.split()[1:] for line in lines if line.startswith("file ")]
    check(r.returncode == 0 and len(files) == 2 and files[0][0] != files[1][0]
          and files[0][1] == files[1][1],
          f"not two files of one inode on two devices: {r.stdout!r} {r.stderr!r}")
    check(lines.count("holder held") == 2, f"the holder did not take the lock: {r.stdout!r}")
    # (lock held, file waited on, whether the wait sees it)
    cases = [("a/lock", "a/lock", True), ("a/lock", "b/lock", False),
             ("a/lock", "layered/lock", False), ("layered/lock", "layered/lock", True),
             ("layered/lock", "a/lock", False)]
    for held, file, seen in cases:
        said = next((line for line in lines if line.startswith(f"{held}: {file} status ")), "")
        # Asked of the kernel, and (as for a file this user cannot open) looked up in its list.
        listed = next((line for line in lines if line.startswith(f"{held}: {file} in the list ")), "")
        if seen:
            check(said.startswith(f"{held}: {file} status 1") and "still held by process" in said,
                  f"a lock on {held}, a wait on {file}: the lock is not seen: {said!r}")
            check("(python3)]" in listed, f"a lock on {held}, {file} in the list: not seen: {listed!r}")
        else:
            check(said.strip() == f"{held}: {file} status 0",
                  f"a lock on {held}, a wait on {file}: taken for the file's own: {said!r}")
            check(listed.endswith("[]"), f"a lock on {held}, {file} in the list: taken for its own: "
                  f"{listed!r}")

if __name__ == "__main__":
    run_tests(globals())
