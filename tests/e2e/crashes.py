"""What a Wine program of a test leaves when it dies by a signal: its core file, moved out of the
folders that the next run cleans, and a backtrace read from it with gdb, both under
<state dir>/crashes/<time>-<program>/.

The system writes a core as `core` in the dying process's current folder (a Wine program keeps the
one it was started in). Cores are allowed for every process a test starts: `allow_cores` raises the
test process's own limit, which its children inherit. Wine's PE modules have no symbols gdb can
read; the backtrace names each unknown frame by the file mapped there and its offset from that
file's lowest mapping (the module's base, so the offset is the address relative to the image base,
for `x86_64-w64-mingw32-addr2line -e <file> <image base + offset>`)."""

import os
import re
import resource
import shutil
import signal
import subprocess
import time

# Signals whose default action writes a core.
CORE_SIGNALS = {signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP, signal.SIGABRT, signal.SIGBUS,
                signal.SIGFPE, signal.SIGSEGV, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGSYS}

# The ELF program a Wine process runs (its `execfn`); gdb reads the shared objects from the core.
WINE_LOADER = "/usr/lib/wine/wine64"


def allow_cores():
    """Lets this process and every process it starts from now on write a core of any size."""
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


def died_by_core_signal(exit_code):
    """True for a subprocess exit code (negative: the signal) whose signal leaves a core."""
    return exit_code is not None and exit_code < 0 and -exit_code in CORE_SIGNALS


def cores_land_in_the_current_folder():
    """Whether the system writes a process's core into its current folder as `core` (or
    `core.<pid>`) and lets this process's children write one at all; None when it does, else why
    not (a core handler program, a size limit the process cannot lift)."""
    try:
        with open("/proc/sys/kernel/core_pattern") as f:
            pattern = f.read().strip()
    except OSError:
        pattern = "core"
    if pattern != "core":
        return f"the system's core pattern is {pattern!r}, not 'core'"
    if resource.getrlimit(resource.RLIMIT_CORE)[1] == 0:
        return "the hard limit of the core size is 0"
    return None


def find_cores(folders, skip=()):
    """Every file named `core` or `core.<pid>` in the folders and below (not below the `skip`
    folders)."""
    found = []
    skip = {os.path.abspath(s) for s in skip}
    for top in folders:
        for root, dirs, files in os.walk(top):
            dirs[:] = [d for d in dirs if os.path.join(root, d) not in skip]
            found += [os.path.join(root, n) for n in files if re.fullmatch(r"core(\.\d+)?", n)]
    return sorted(set(found))


def _mappings(gdb_text):
    """(start, end, file) of the file-backed mappings that gdb's `info proc mappings` listed."""
    maps = []
    for m in re.finditer(r"^\s*0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(?:\S+\s+)?(/\S.*)$",
                         gdb_text, re.M):
        maps.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3).strip()))
    return maps


def _module_of(address, maps):
    """'file+0xoffset' for an address inside a mapped file, offset from that file's lowest mapping."""
    for start, end, path in maps:
        if start <= address < end:
            base = min(s for s, _, p in maps if p == path)
            return f"{os.path.basename(path)}+{address - base:#x}"
    return None


def annotate(gdb_text):
    """The backtrace lines of gdb's output with each `?? ()` frame named by its module and offset."""
    maps = _mappings(gdb_text)
    out = []
    for line in gdb_text.splitlines():
        m = re.match(r"^#\d+\s+0x([0-9a-f]+) in \?\? \(\)", line)
        if m:
            where = _module_of(int(m.group(1), 16), maps)
            if where:
                line += f"   <{where}>"
        out.append(line)
    return "\n".join(out)


def backtrace(core):
    """gdb's reading of a core: the signal, the crashing thread's stack, every thread's stack and
    the mappings, with unknown frames named by module; or why it could not be read."""
    if shutil.which("gdb") is None:
        return "gdb is not installed: the core was kept but not read"
    commands = ["bt 40", "info threads", "thread apply all bt 40", "info proc mappings"]
    words = ["gdb", "-batch", "-nx"] + [w for c in commands for w in ("-ex", c)]
    words += [WINE_LOADER, core] if os.path.exists(WINE_LOADER) else ["-c", core]
    try:
        r = subprocess.run(words, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return "gdb did not finish reading the core within 120 s"
    return annotate(r.stdout.decode("utf-8", "replace") + r.stderr.decode("utf-8", "replace"))


def _program(gdb_text):
    """The Windows program mapped into the process (the system's record of the command line is
    cut at 80 characters), else that command line; None when gdb read neither."""
    for _, _, path in _mappings(gdb_text):
        if path.lower().endswith((".exe", ".scr")) and not path.startswith("/usr/"):
            return path
    line = re.search(r"^Core was generated by `([^']*)", gdb_text, re.M)
    return line.group(1) if line else None


def keep(core, crash_dir, logs=()):
    """Moves a core into a folder of its own under crash_dir with a backtrace and copies of the
    logs; returns a note saying where they are and how the crashing thread's stack begins."""
    text = backtrace(core)
    program = _program(text)
    name = os.path.basename(program) if program else "unknown"
    base = os.path.join(crash_dir, f"{time.strftime('%Y%m%d-%H%M%S')}-{name}")
    folder, n = base, 2
    while os.path.exists(folder):
        folder, n = f"{base}-{n}", n + 1
    os.makedirs(folder)
    kept = os.path.join(folder, "core")
    shutil.move(core, kept)
    with open(os.path.join(folder, "backtrace.txt"), "w") as f:
        f.write(text)
    for log in logs:
        if os.path.exists(log):
            shutil.copy2(log, folder)
    stack = []
    for line in text.splitlines():  # gdb shows the top frame once with the signal, once in `bt`
        if (line.startswith("#") or line.startswith("Program terminated")) and line not in stack[-1:]:
            stack.append(line)
    head = "\n    ".join(stack[:12])
    return (f"crash of {program or 'a program'}: core {kept}, "
            f"backtrace {os.path.join(folder, 'backtrace.txt')}\n    {head}")
