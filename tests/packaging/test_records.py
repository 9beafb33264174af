"""The records package.py checks before it ships a program: the version record and the manifest
of the built Velmora.scr pass as they are, and each fault (another version, another maker, a
manifest that asks for other rights, a record that cannot be read) is named."""

import os
import sys

from testkit import check, run_tests

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                                "packaging", "windows"))
import package  # noqa: E402

SCR = os.path.join(os.environ["VELMORA_WIN_BIN"], "Velmora.scr")
VERSION, COMPANY, COPYRIGHT = (os.environ[n] for n in
                               ("VELMORA_VERSION", "VELMORA_COMPANY_NAME", "VELMORA_COPYRIGHT"))


def variant(tmp, name, old, new):
    """A copy of the built program with one run of bytes replaced by another as long."""
    with open(SCR, "rb") as f:
        data = f.read()
    check(len(old) == len(new) and data.count(old) == 1, f"{name}: {old!r} once in the program")
    path = os.path.join(tmp, name)
    with open(path, "wb") as f:
        f.write(data.replace(old, new))
    return path


def test_the_built_program_passes_and_each_fault_is_named():
    import tempfile
    tmp = tempfile.mkdtemp(prefix="velmora-records-")
    wide = lambda text: text.encode("utf-16-le")  # noqa: E731
    # (what, file, version, company, the fault's words; None: no fault)
    cases = [
        ("as built", SCR, VERSION, COMPANY, None),
        ("another version", SCR, "9.8.7", COMPANY, "FileVersion is"),
        ("another maker", SCR, VERSION, "Someone Else", "CompanyName is"),
        ("other rights", variant(tmp, "rights.scr", b'level="asInvoker"', b'level="asInvokeX"'),
         VERSION, COMPANY, "does not ask to run as the invoker"),
        ("a broken record", variant(tmp, "broken.scr", wide("VS_VERSION_INFO"), wide("VS_VERSION_INFX")),
         VERSION, COMPANY, "cannot be read"),
    ]
    for what, path, version, company, fault in cases:
        faults = package.record_faults(path, "Velmora.scr", version, company, COPYRIGHT)
        if fault is None:
            check(faults == [], f"{what}: {faults}")
        else:
            check(any(fault in f for f in faults), f"{what}: no fault names {fault!r}: {faults}")


if __name__ == "__main__":
    run_tests(globals())
