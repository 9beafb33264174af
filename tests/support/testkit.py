"""What the end-to-end harnesses share: the failure type and the checks, waiting for a condition,
running a script's tests, stopping a process by its id, preloading a library from any path, a
private Xvfb display and screenshots of it.

tests/e2e/harness.py (the Windows programs under Wine) and tests/linux/xsession.py (the native
program) build on this module and offer its names as their own, so that a test imports only its
harness."""

import io
import os
import re
import select
import signal
import subprocess
import sys
import time
import traceback


# ---- checks ----

class TestFailure(AssertionError):
    """A check of a test failed; the message says what was expected and what was seen."""


def check(condition, message):
    """Fails the current test with the message unless the condition holds."""
    if not condition:
        raise TestFailure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise TestFailure(f"{what}: expected {expected!r}, got {actual!r}")


def wait_until(condition, timeout=10, what="the condition", *, interval=0.05):
    """Polls condition() until it returns a true value, which is returned; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


# ---- processes, by their id ----

def pid_alive(pid):
    """True while the process runs (a zombie that has not been reaped counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[-1][:1] not in ("Z", "X")
    except (FileNotFoundError, ProcessLookupError):
        return False


def process_state(pid):
    """The process's state letter as the kernel gives it: R running, S sleeping, T stopped, ..."""
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def stop_pid(popen_or_pid, grace=3, first_signal=signal.SIGTERM):
    """Stops one process by its id: first_signal, then SIGKILL after `grace` seconds. For a Popen
    the exit code is returned (and the process reaped); for a bare pid, None."""
    if isinstance(popen_or_pid, subprocess.Popen):
        p = popen_or_pid
        if p.poll() is None:
            p.send_signal(first_signal)
            try:
                p.wait(grace)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait(grace)
        return p.returncode
    pid = popen_or_pid
    try:
        os.kill(pid, first_signal)
    except ProcessLookupError:
        return None
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline and pid_alive(pid):
        time.sleep(0.05)
    if pid_alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return None


# ---- preloading a library into a program ----

def preload_value(library, folder):
    """A value for LD_PRELOAD that loads `library`. The loader splits that variable at blanks and
    colons, so a library whose path has one (a checkout under "…/my test dir/") is named through a
    link in `folder`, the test's own temporary folder, which must have neither."""
    if not any(c in library for c in " :\t\n"):
        return library
    if any(c in folder for c in " :\t\n"):
        raise TestFailure(f"no path for LD_PRELOAD: the temporary folder {folder!r} has a blank "
                          "or a colon too (set TMPDIR to a folder without)")
    link = os.path.join(folder, "preload-" + os.path.basename(library).replace(" ", "_")
                        .replace(":", "_"))
    if not os.path.lexists(link):
        os.symlink(library, link)
    return link


# ---- a private display ----

def _held_by_a_live_server(lock_path):
    """True when the lock file names a process that still runs. A server killed outright leaves
    its lock behind; the next server on that number takes it over, so it holds nothing."""
    try:
        with open(lock_path) as f:
            return pid_alive(int(f.read().strip()))
    except FileNotFoundError:
        return False
    except (ValueError, OSError):
        return True  # being written, or unreadable: taken to be held


def _listening_displays():
    """Display numbers some X server listens on (its socket, abstract or in /tmp/.X11-unix), from
    the system's table of Unix sockets; None when that cannot be read. A socket file left by a
    server killed outright is in no such table."""
    held = set()
    try:
        with open("/proc/net/unix") as table:
            next(table)  # the heading
            for line in table:
                fields = line.split()
                listening = len(fields) >= 8 and int(fields[3], 16) & 0x10000  # __SO_ACCEPTCON
                match = listening and re.match(r"@?/tmp/\.X11-unix/X(\d+)$", fields[7])
                if match:
                    held.add(int(match.group(1)))
    except OSError:
        return None
    return held


def free_display_numbers(first, last):
    """Display numbers from first to last that no X server of this machine holds."""
    listening = _listening_displays()
    for n in range(first, last + 1):
        if _held_by_a_live_server(f"/tmp/.X{n}-lock"):
            continue
        if listening is None:
            listening_here = os.path.exists(f"/tmp/.X11-unix/X{n}")
        else:
            listening_here = n in listening
        if not listening_here:
            yield n


def start_x_server(command, first, last, log_path, env=None, new_session=False):
    """Starts the X server `command` (its program and options, without a display) on the first
    free display number from first to last; returns (process, ":n") once it serves. The server
    itself says when it serves (-displayfd), so a number another server took first is passed
    over, never mistaken for ours; so is a server that gives no word within 15 s. Stop it with
    stop_pid(process)."""
    with open(log_path, "ab") as log:
        for n in free_display_numbers(first, last):
            read_end, write_end = os.pipe()
            proc = subprocess.Popen([command[0], f":{n}", *command[1:], "-displayfd",
                                     str(write_end)],
                                    pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=log, env=env, start_new_session=new_session)
            os.close(write_end)
            with os.fdopen(read_end, "rb") as ready:
                # The number once it serves; nothing when it ended, or gave no word in time.
                answer = ready.readline() if select.select([ready], [], [], 15)[0] else b""
            if answer.strip() == str(n).encode():
                return proc, f":{n}"
            stop_pid(proc, grace=5, first_signal=signal.SIGKILL)
    raise TestFailure(f"no free display from :{first} to :{last} for {command[0]}")


def start_xvfb(size, first, last, log_path, args=(), new_session=False):
    """An Xvfb of size (width, height) at 24 bits, as start_x_server starts it, without TCP and
    without a reset when its last client leaves (a program that connects while the server resets
    is refused)."""
    width, height = size
    return start_x_server(["Xvfb", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                           "-noreset", *args], first, last, log_path, new_session=new_session)


def screenshot(display, window="root", path=None):
    """The picture of a window of the display ("root": the whole screen) as an RGB image, taken by
    ImageMagick's import; also saved as a PNG at path when one is given (then its filename)."""
    from PIL import Image
    png = subprocess.run(["import", "-display", display, "-window", str(window), "png:-"],
                         stdin=subprocess.DEVNULL, capture_output=True, timeout=20,
                         check=True).stdout
    if path:
        with open(path, "wb") as f:
            f.write(png)
    image = Image.open(io.BytesIO(png)).convert("RGB")
    if path:
        image.filename = path
    return image


# ---- running a script's tests ----

def run_tests(namespace, setup=None, after_each=None, on_failure=None):
    """Runs the functions named test_* of the namespace (a module's globals()) in file order, or
    only those named on the command line. `setup` runs before each test, `after_each` after it
    whatever happened, `on_failure` after a failed one (before after_each). Prints one line per test
    and a summary; exits with 1 when any failed, with 2 when a named test does not exist."""
    tests = [(name, fn) for name, fn in namespace.items() if name.startswith("test_") and callable(fn)]
    only = sys.argv[1:]
    unknown = [name for name in only if name not in dict(tests)]
    if unknown or not tests:
        print(f"no such tests: {' '.join(unknown) or '(none defined)'}", flush=True)
        sys.exit(2)
    failed = []
    ran = 0
    for name, fn in tests:
        if only and name not in only:
            continue
        ran += 1
        began = time.monotonic()
        try:
            if setup:
                setup()
            fn()
            print(f"PASS {name} ({time.monotonic() - began:.1f} s)", flush=True)
        except Exception as e:  # a failing check or an unexpected error: report and go on
            failed.append(name)
            print(f"FAIL {name} ({time.monotonic() - began:.1f} s): {e}", flush=True)
            if not isinstance(e, TestFailure):
                traceback.print_exc()
            if on_failure:
                on_failure()
        finally:
            if after_each:
                after_each()
    print(f"{ran - len(failed)} passed, "
          f"{len(failed)} failed" + (f": {' '.join(failed)}" if failed else ""), flush=True)
    sys.exit(1 if failed else 0)
