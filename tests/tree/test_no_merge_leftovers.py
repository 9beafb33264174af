"""No file of the tree holds what a merge leaves where it could not join two sides: the lines that
open and close each side's text. A page or a program committed so reads both versions, or does not
build at all."""

import os
import re

from testkit import check, run_tests

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                   os.pardir))
# What the tree holds that is not its own: build trees, git's folder, npm's installs.
NOT_OURS = {"build", "dist", ".git", "node_modules"}
# Built from parts so that this file does not hold the lines it looks for.
LEFTOVER = re.compile("^(" + "<" * 7 + "|" + ">" * 7 + ")( |$)", re.MULTILINE)


def text_files():
    for folder, subfolders, names in os.walk(TOP):
        subfolders[:] = sorted(d for d in subfolders if d not in NOT_OURS)
        for name in sorted(names):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            if b"\0" not in data[:8192]:
                yield path, data.decode("utf-8", errors="replace")


def test_no_file_holds_an_unjoined_merge():
    files = list(text_files())
    check(len(files) > 100, f"only {len(files)} text files found under {TOP}")
    left = [f"{os.path.relpath(path, TOP)}:{text.count(chr(10), 0, match.start()) + 1}"
            for path, text in files for match in LEFTOVER.finditer(text)]
    check(not left, "a merge's unjoined sides are left at:\n  " + "\n  ".join(left))


if __name__ == "__main__":
    run_tests(globals())
