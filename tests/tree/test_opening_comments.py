"""Every source file of the tree opens with a comment that says what it is (after a #! line, where
there is one): C and C++ files and scripts of every kind, the build files too. A file without one
is named, so that a newcomer's first look at it is never bare code."""

import os

from testkit import check, run_tests

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                   os.pardir))
SLASH_COMMENTED = (".cpp", ".h", ".c", ".js")
HASH_COMMENTED = (".py", ".sh", ".cmake", ".cmake.in")
# What the tree holds that is not its own source: build trees, git's folder, npm's installs.
NOT_SOURCE = {"build", "dist", ".git", "node_modules"}


def source_files():
    for folder, subfolders, names in os.walk(TOP):
        subfolders[:] = sorted(d for d in subfolders if d not in NOT_SOURCE)
        for name in sorted(names):
            if name == "CMakeLists.txt" or name.endswith(SLASH_COMMENTED + HASH_COMMENTED):
                yield os.path.join(folder, name)


def opens_with_a_comment(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.strip() for line in f.read().splitlines()]
    if lines and lines[0].startswith("#!"):
        lines = lines[1:]
    first = next((line for line in lines if line), "")
    if path.endswith(SLASH_COMMENTED):
        return first.startswith(("//", "/*"))
    if path.endswith(".py"):
        return first.startswith(("#", '"""', "'''"))
    return first.startswith("#")


def test_every_source_file_opens_with_a_comment():
    files = list(source_files())
    check(len(files) > 100, f"only {len(files)} source files found under {TOP}")
    bare = [os.path.relpath(path, TOP) for path in files if not opens_with_a_comment(path)]
    check(not bare,
          "these files open without a comment saying what they are:\n  " + "\n  ".join(bare))


if __name__ == "__main__":
    run_tests(globals())
