"""The harness's keeping of crashes: a Wine program that dies by a signal leaves its core, moved
out of the folder it ran in to the run's crash folder beside a backtrace gdb read from it."""

import os
import re
import signal

import harness as h


def crash_folders():
    return set(os.listdir(h.CRASH_DIR)) if os.path.isdir(h.CRASH_DIR) else set()


def test_a_program_that_dies_by_a_signal_leaves_its_core_and_a_backtrace():
    why_not = h.crashes.cores_land_in_the_current_folder()
    if why_not:
        print(f"  (not checked here: {why_not}; the harness cannot keep cores on this machine)")
        return
    before = crash_folders()
    _, prog = h.parent_window(200, 100, title="crash probe")
    # Wine handles the fault signals itself; this one it leaves to the system, which writes a core.
    os.kill(prog.pid, signal.SIGXCPU)
    h.check_equal(prog.wait(10), -signal.SIGXCPU, "exit code of the killed driver")
    notes = h.keep_crashes()
    new = sorted(crash_folders() - before)
    h.check_equal(len(new), 1, f"new crash folders ({new}); notes {notes}")
    folder = os.path.join(h.CRASH_DIR, new[0])
    h.check(new[0].endswith("-test_driver.exe"), f"the folder is named by the program: {new[0]}")
    h.check_equal(len(notes), 1, "notes")
    h.check(folder in notes[0] and "SIGXCPU" in notes[0], f"the note says where and why: {notes[0]}")
    h.check(not os.path.exists(os.path.join(h.BIN, "core")), "no core left in the program's folder")
    with open(os.path.join(folder, "core"), "rb") as f:
        h.check_equal(f.read(4), b"\x7fELF", "the kept core's first bytes")
    with open(os.path.join(folder, "backtrace.txt")) as f:
        text = f.read()
    h.check("Program terminated with signal SIGXCPU" in text, "gdb read the signal from the core")
    h.check(re.search(r"^#0 ", text, re.M), "the crashing thread's stack")
    h.check(re.search(r"in \?\? \(\) from .*<\S+\+0x[0-9a-f]+>$", text, re.M),
            "frames gdb cannot name are marked with their module and offset")
    logs = [n for n in os.listdir(folder) if n.startswith("test_driver.exe-") and n.endswith(".stderr")]
    h.check(logs, f"the program's log is kept beside the core: {os.listdir(folder)}")


if __name__ == "__main__":
    h.run_tests(globals())
