"""The build under each generator CMake offers here, Makefiles and Ninja: the native and the cross
trees load and build under Ninja, and a resource script is built again when anything it reads
changes (a script or header it #includes, a file it embeds, directly or in an #included script):
the program then holds the new bytes. The resource rules are those of cmake/Velmora.cmake, on a
small program of the test's own; the trees are configured into the test's own folder."""

import os
import shutil
import subprocess
import tempfile

from testkit import check, run_tests

SOURCE = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                       os.pardir))
TOOLCHAIN = os.path.join(SOURCE, "cmake", "mingw-w64-x86_64.cmake")
GENERATORS = ("Unix Makefiles", "Ninja")

# A program with one resource script that reads every kind of input a script can.
FIXTURE = {
    "CMakeLists.txt": f"""cmake_minimum_required(VERSION 3.25)
project(resource_fixture LANGUAGES C CXX RC)
include("{SOURCE}/cmake/Velmora.cmake")
include_directories(${{CMAKE_SOURCE_DIR}})
velmora_windows_program(fixture OUTPUT_NAME fixture.exe SOURCES main.cpp RESOURCES fixture.rc)
""",
    "main.cpp": "#include <windows.h>\n"
                "int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }\n",
    "fixture.rc": '#include "texts.h"\n1 RCDATA "data/outer.bin"\n2 RCDATA { GREETING }\n'
                  '#include "parts/inner.rc"\n5 RCDATA { "script-one" }\n',
    "texts.h": '#define GREETING "greeting-one"\n',
    "parts/inner.rc": '3 RCDATA "data/inner.bin"  // a file named in an #included script\n'
                      '4 RCDATA { "inner-one" }\n',
    "data/outer.bin": "outer-file-one",
    "data/inner.bin": "inner-file-one",
}

# Each input, what it is, and the bytes the program holds before and after it changes.
CHANGES = [
    ("data/outer.bin", "a file the script embeds", "outer-file-one", "outer-file-two"),
    ("data/inner.bin", "a file an #included script embeds", "inner-file-one", "inner-file-two"),
    ("texts.h", "a header the script #includes", "greeting-one", "greeting-two"),
    ("parts/inner.rc", "a script the script #includes", "inner-one", "inner-two"),
    ("fixture.rc", "the script itself", "script-one", "script-two"),
]


def run(args, cwd=None, what=None):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=600)
    check(result.returncode == 0,
          f"{what or ' '.join(args)} failed:\n{result.stdout[-3000:]}\n{result.stderr[-3000:]}")
    return result.stdout


def configure(source, build, generator, *extra):
    run(["cmake", "-G", generator, "-S", source, "-B", build, *extra],
        what=f"configuring {source} with {generator}")


def test_resource_scripts_are_built_again_when_anything_they_read_changes():
    folder = tempfile.mkdtemp(prefix="velmora-generators-")
    try:
        for generator in GENERATORS:
            source = os.path.join(folder, generator.replace(" ", "_"), "src")
            for name, text in FIXTURE.items():
                os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
                with open(os.path.join(source, name), "w") as f:
                    f.write(text)
            build = os.path.join(source, os.pardir, "build")
            configure(source, build, generator, f"-DCMAKE_TOOLCHAIN_FILE={TOOLCHAIN}",
                      "-DCMAKE_BUILD_TYPE=Release")
            program = os.path.join(build, "bin", "fixture.exe")
            run(["cmake", "--build", build], what=f"{generator}: the first build")
            for name, kind, before, after in CHANGES:
                path = os.path.join(source, name)
                with open(path) as f:
                    text = f.read()
                with open(program, "rb") as f:
                    check(before.encode() in f.read(), f"{generator}: {before!r} not built in")
                with open(path, "w") as f:
                    f.write(text.replace(before, after))
                # Later than anything built so far, whatever the file system's clock grain.
                stamp = os.stat(program).st_mtime + 2
                os.utime(path, (stamp, stamp))
                run(["cmake", "--build", build], what=f"{generator}: the build after {name}")
                with open(program, "rb") as f:
                    held = f.read()
                check(after.encode() in held,
                      f"{generator}: after a change to {kind} ({name}) the program does not "
                      f"hold {after!r}: the resources were not built again")
            print(f"{generator}: the resources followed every change: "
                  f"{', '.join(kind for _, kind, _, _ in CHANGES)}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def test_both_trees_load_and_build_under_ninja():
    folder = tempfile.mkdtemp(prefix="velmora-ninja-")
    try:
        trees = [("native", [], "velmora_shell"),
                 ("cross", [f"-DCMAKE_TOOLCHAIN_FILE={TOOLCHAIN}", "-DCMAKE_BUILD_TYPE=Release"],
                  "velmora_shell")]
        for name, extra, target in trees:
            build = os.path.join(folder, name)
            configure(SOURCE, build, "Ninja", *extra)
            # Ninja reads the whole build first: a second rule for any output stops it here.
            planned = run(["ninja", "-C", build, "-n"], what=f"ninja's plan of the {name} tree")
            check("FAILED" not in planned, f"the {name} tree's plan: {planned[-2000:]}")
            run(["ninja", "-C", build, target], what=f"ninja building {target} in the {name} tree")
            print(f"{name} tree under Ninja: {planned.count(chr(10))} steps planned, "
                  f"{target} built")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    run_tests(globals())
