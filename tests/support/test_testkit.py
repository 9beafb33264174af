"""The shared test support itself: a library preloaded through LD_PRELOAD from a path with a blank
and Japanese characters (a checkout in "…/ベルモラ test dir/") is really loaded into the program;
an X server started on a number another server took after it was looked at, as happens when tests
run side by side, is never taken for the one that serves there."""

import os
import shutil
import subprocess
import tempfile

import testkit
from testkit import check, run_tests

PROBE = os.environ.get("PRELOAD_PROBE", "")
LOADED = "preload probe loaded"


def loads(value):
    """True when /bin/true, started with LD_PRELOAD=value, has the probe loaded."""
    result = subprocess.run(["/bin/true"], env=dict(os.environ, LD_PRELOAD=value),
                            capture_output=True, text=True, timeout=10)
    return LOADED in result.stderr, result.stderr.strip()


def test_preloads_a_library_from_a_path_with_blanks():
    check(PROBE and os.path.isfile(PROBE), f"no probe library at {PROBE!r}")
    cases = [  # (the folder the library lies in, under a private folder)
        "plain",
        "ベルモラ test dir/velmora",
        "two  blanks: and a colon",
    ]
    top = tempfile.mkdtemp(prefix="velmora-testkit-")
    try:
        links = os.path.join(top, "links")
        os.mkdir(links)
        for folder in cases:
            where = os.path.join(top, folder)
            os.makedirs(where)
            library = os.path.join(where, "libprobe ベ.so" if " " in folder else "libprobe.so")
            shutil.copy(PROBE, library)
            if " " in library:  # the fault the support is there for: the loader splits the path
                check(not loads(library)[0], f"{folder}: loaded even from the bare path")
            ok, said = loads(testkit.preload_value(library, links))
            check(ok, f"{folder}: the library was not loaded; the loader said {said!r}")
    finally:
        shutil.rmtree(top, ignore_errors=True)


def answers(display):
    return subprocess.run(["xdpyinfo", "-display", display], capture_output=True,
                          timeout=10).returncode == 0


def test_a_display_number_taken_meanwhile_is_passed_over():
    top = tempfile.mkdtemp(prefix="velmora-testkit-")
    servers = []
    try:
        log = os.path.join(top, "x.log")
        other, taken = testkit.start_xvfb((320, 240), 160, 199, log)
        servers.append(other)
        free = list(testkit.free_display_numbers(160, 199))
        numbers_seen_before = [int(taken[1:])] + free  # as seen before `other` started
        looked_at = testkit.free_display_numbers
        testkit.free_display_numbers = lambda first, last: iter(numbers_seen_before)
        try:
            ours, display = testkit.start_x_server(
                ["Xvfb", "-screen", "0", "320x240x24", "-nolisten", "tcp"], 160, 199, log)
        finally:
            testkit.free_display_numbers = looked_at
        servers.append(ours)
        check(display != taken, f"{display}, the other server's number, was taken for ours")
        check(answers(display), f"nothing serves on {display}")
        testkit.stop_pid(ours, grace=5)
        check(not answers(display), f"{display} is served by another server than ours")
        check(answers(taken), f"the other server on {taken} is gone")
    finally:
        for server in reversed(servers):
            testkit.stop_pid(server, grace=5)
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    run_tests(globals())
