#!/usr/bin/env python3
"""The coverage runtime under the builds users make (tests/kit/cases/runtime):
a program that opens a shared library with dlopen, calls it, closes it and
then forks, both instrumented, built at -Wall -Wextra -Werror -pedantic in
every C and C++ dialect with gcc and clang, and with -O0, -O3 and LTO,
_FORTIFY_SOURCE, Intel assembler syntax, an executable that exports its
symbols (the library then uses the program's registry), a static program
(static.c), and with the runtime's functions compiled from their C text
(-Dvrn_no_blob_1) in place of their compiled form.  Each must build
unchanged, print what the original prints (the library's counts are in the
data file once it is closed; the fork after the close works), and count
what the program does, worked out by hand below.  The copies must carry the
compiled form (util/vrn_kit_c_blob.txt made from the current runtime); a
form made from another text of the runtime, or none, leaves them its C text
alone."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402

CASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases", "runtime")

# main calls lib_pick(0), lib_pick(2), lib_pick(4); the forked child ends
# with _exit, so that its count of "child" is never written.
EXPECTED = {
    ("lib.c", "fn lib_pick", "entry"): 3, ("lib.c", "big", "if-true"): 1, ("lib.c", "big", "if-false"): 2,
    ("lib.c", "r_one", "return"): 1, ("lib.c", "r_zero", "return"): 2,
    ("main.c", "fn main", "entry"): 1, ("main.c", "usage", "if-false"): 1, ("main.c", "open", "if-false"): 1,
    ("main.c", "calls", "for-true"): 3, ("main.c", "calls", "for-false"): 1,
    ("main.c", "child", "if-false"): 1, ("main.c", "fork", "if-false"): 1, ("main.c", "r_main", "return"): 1,
}
OUTPUT = "written at close\nsum 1\n"
STATIC_EXPECTED = {k: v for k, v in EXPECTED.items() if k[0] == "lib.c"}
STATIC_EXPECTED.update({("static.c", "fn main", "entry"): 1, ("static.c", "calls", "for-true"): 3,
                        ("static.c", "calls", "for-false"): 1, ("static.c", "r_main", "return"): 1})
STATIC_OUTPUT = "sum 1\n"

# compiler, dialect, extra flags
BUILDS = [("gcc", std, []) for std in ("c89", "gnu89", "c99", "c11", "c17")] + \
    [("clang", std, []) for std in ("c89", "c99", "c17")] + \
    [("g++ -x c++", std, []) for std in ("c++11", "c++14", "c++17", "c++20")] + \
    [("clang++ -x c++", std, []) for std in ("c++11", "c++17", "c++20")] + [
    ("gcc", "c99", ["-O0"]),
    ("gcc", "c11", ["-O3", "-flto"]),
    ("g++ -x c++", "c++17", ["-O3", "-flto"]),
    ("gcc", "c99", ["-O2", "-D_FORTIFY_SOURCE=2"]),
    ("clang++ -x c++", "c++14", ["-O2", "-D_FORTIFY_SOURCE=2"]),
    ("gcc", "c99", ["-rdynamic"]),
    ("clang", "c11", ["-O0"]),
    ("clang", "c99", ["-O2", "-flto"]),
    ("gcc", "c99", ["-masm=intel"]),
    ("clang++ -x c++", "c++17", ["-masm=intel"]),
    ("gcc", "c11", ["-static"]),
    # The functions' C text in place of their compiled form.
    ("gcc", "c89", ["-Dvrn_no_blob_1"]),
    ("clang", "c17", ["-Dvrn_no_blob_1"]),
    ("g++ -x c++", "c++20", ["-Dvrn_no_blob_1", "-O3", "-flto"]),
    ("clang++ -x c++", "c++11", ["-Dvrn_no_blob_1", "-O0"]),
]


def run_build(inst, work, index, compiler, std, extra):
    where = os.path.join(work, "build%d" % index)
    os.makedirs(where)
    flags = compiler.split() + ["-std=" + std, "-Wall", "-Wextra", "-Werror", "-pedantic"] + extra
    if "-O0" not in extra and "-O3" not in extra:
        flags.append("-O2")
    lib = os.path.join(where, "lib.so")
    exe = os.path.join(where, "main")
    if "-static" in extra:
        # No dlopen in a static program: static.c calls the library linked in.
        builds = [flags + ["-o", exe, os.path.join(inst, "static.c"), os.path.join(inst, "lib.c")]]
    else:
        builds = [flags + ["-shared", "-fPIC", "-o", lib, os.path.join(inst, "lib.c")],
                  flags + ["-o", exe, os.path.join(inst, "main.c"), "-ldl"]]
    for cmd in builds:
        build = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if build.returncode != 0 or build.stdout:
            return ["does not build cleanly: %s\n%s" % (" ".join(cmd), build.stdout[:3000])]
    data = os.path.join(where, "cov.data")
    run = subprocess.run([exe, lib], env=dict(os.environ, VRN_DATA=data), cwd=where, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, timeout=30)
    problems = []
    static = "-static" in extra
    if run.returncode != 0 or run.stdout != (STATIC_OUTPUT if static else OUTPUT) or run.stderr:
        problems.append("the run ended %d, printed %r, said %r" % (run.returncode, run.stdout, run.stderr))
    if not os.path.exists(data):
        return problems + ["no data file"]
    sources = {n: os.path.join(CASE, n) for n in ("lib.c", "main.c", "static.c")}
    expected = dict(STATIC_EXPECTED if static else EXPECTED)
    if "c++" in compiler:
        # The static object's destructor runs before the counts are written.
        expected[("main.c", "fn Tidy::~Tidy", "entry")] = 1
    return problems + kitlib.compare(kitlib.counts_by_place(data, sources), expected)


def check_without_compiled_form(vrinst, work):
    """A compiled form made from another text of the runtime, or none, leaves
    the copy the runtime's C text as it stands, with no compiled form."""
    problems = []
    for case in ("stale", "absent"):
        util = os.path.join(work, "util-" + case)
        shutil.copytree(kitlib.UTIL, util)
        runtime = os.path.join(util, "vrn_kit_c_runtime.c")
        with open(runtime) as f:
            text = f.read()
        if case == "stale":
            text = text.replace("/* The registry and the writer. */", "/* The registry and the writer, changed. */")
            with open(runtime, "w") as f:
                f.write(text)
        else:
            os.remove(os.path.join(util, "vrn_kit_c_blob.txt"))
        inst = os.path.join(work, "inst-" + case)
        kitlib.instrument(vrinst, [os.path.join(CASE, "lib.c")], inst, "C", util=util)
        with open(os.path.join(inst, "lib.c")) as f:
            copy = f.read()
        if "vrn_blob_1" in copy or ".ifndef vrn_write_counts" in copy or text.rstrip("\n") not in copy:
            problems.append("%s compiled form: the copy does not carry the runtime's C text alone" % case)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    opts = parser.parse_args()
    vrinst = os.path.abspath(opts.binary)
    work = tempfile.mkdtemp(prefix="vrinst-kit-runtime-")
    failed = passed = 0
    try:
        inst = os.path.join(work, "inst")
        kitlib.instrument(vrinst, [os.path.join(CASE, n) for n in ("lib.c", "main.c", "static.c")], inst, "C")
        # The kit puts the functions' compiled form into the copies only
        # while it was made from their current text.
        with open(os.path.join(inst, "lib.c")) as f:
            if '__asm__(".ifndef vrn_write_counts' not in f.read():
                failed += 1
                print("FAIL the copies lack the runtime's compiled form: util/vrn_kit_c_blob.txt does not match "
                      "the runtime of util/vrn_kit_c_runtime.c; run util/vrn_runtime_blob.py")
        for problem in check_without_compiled_form(vrinst, work):
            failed += 1
            print("FAIL " + problem)
        jobs = [(i, b) for i, b in enumerate(BUILDS) if shutil.which(b[0].split()[0])]
        ok, bad = kitlib.run_builds(jobs, lambda j: run_build(inst, work, j[0], *j[1]),
                                    lambda j: " ".join([j[1][0], "-std=" + j[1][1]] + j[1][2]))
        passed += ok
        failed += bad
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("kit runtime builds: %d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
