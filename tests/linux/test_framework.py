"""The real X screensaver framework runs velmora: its daemon, started as an ordinary user (it
refuses to start programs as root) with a private home whose .xscreensaver lists velmora by the
line docs/linux.md and README.Debian give (`GL:   velmora --root`, found on the PATH), runs it on
-activate, ends it on -deactivate, and itself ends on -exit."""

import os
import pwd
import shutil
import tempfile

from xsession import VELMORA, XSession, check, run_tests, wait_scene, wait_until

# It refuses to start programs as root: as root the test runs it as this ordinary user, otherwise
# as the user running the test.
USER = "nobody"
AS_ROOT = os.geteuid() == 0
PROGRAMS_LINE = "GL:   velmora --root   \\n\\"  # as docs/linux.md gives it


def private_home():
    """A home the ordinary user owns, holding a copy of the program (the build folder may be
    closed to that user) and the framework's settings file."""
    home = tempfile.mkdtemp(prefix="velmora-xss-")
    program = os.path.join(home, "velmora")
    shutil.copy(VELMORA, program)
    os.chmod(program, 0o755)
    with open(os.path.join(home, ".xscreensaver"), "w") as f:
        f.write("timeout: 0:30:00\n"
                "lock: False\n"
                "fade: False\n"
                "unfade: False\n"
                "splash: False\n"
                "mode: one\n"
                "selected: 0\n"
                f"programs: {PROGRAMS_LINE}\n")
    if AS_ROOT:
        for path in (home, os.path.join(home, ".xscreensaver")):
            os.chown(path, pwd.getpwnam(USER).pw_uid, pwd.getpwnam(USER).pw_gid)
    os.chmod(home, 0o755)
    return home, program


def as_user(x, home, args):
    user = ["setpriv", f"--reuid={USER}", "--regid=nogroup", "--clear-groups"] if AS_ROOT else []
    path = f"{home}:{os.environ.get('PATH', '/usr/bin:/bin')}"  # its copy of velmora first
    return [*user, "env", f"HOME={home}", f"DISPLAY={x.display}", f"PATH={path}", *args]


def processes_running(program):
    """Pids of the processes whose program file is `program`."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == program:
                    pids.append(int(entry))
            except OSError:
                pass
    return pids


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def command(x, home, *args):
    result = x.run(as_user(x, home, ["xscreensaver-command", *args]), timeout=20)
    check(result.returncode == 0,
          f"xscreensaver-command {' '.join(args)}: status {result.returncode}, "
          f"{result.stderr.decode(errors='replace')!r}")


def test_framework_runs_and_ends_velmora():
    home, program = private_home()
    try:
        with XSession() as x:
            daemon = x.start(as_user(x, home, ["xscreensaver", "-no-splash"]))
            try:
                wait_until(lambda: x.run(as_user(x, home, ["xscreensaver-command", "-time"]))
                           .returncode == 0, 15, "the framework's daemon to answer")
                check(not processes_running(program), "velmora runs before -activate")

                command(x, home, "-activate")
                pids = wait_until(lambda: processes_running(program), 15, "velmora to start")
                wait_scene(x, "root")

                command(x, home, "-deactivate")
                wait_until(lambda: not any(os.path.exists(f"/proc/{p}") and p in
                                           processes_running(program) for p in pids),
                           10, "velmora to end on -deactivate")

                command(x, home, "-exit")
                daemon.wait(10)
                check("X Error" not in daemon.stderr(), f"X errors: {daemon.stderr()[-2000:]}")
                check("velmora:" not in daemon.stderr(), f"velmora said: {daemon.stderr()[-2000:]}")
            finally:
                for pid in descendants(daemon.pid):  # what the daemon left, by pid
                    try:
                        os.kill(pid, 9)
                    except OSError:
                        pass
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    run_tests(globals())
