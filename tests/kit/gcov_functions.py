#!/usr/bin/env python3
"""Function entries against gcov's: each case is built with gcc --coverage
and read with gcov's JSON output, and built from its copy with the kit and
reported by vrcov as LCOV.  Every function of vrcov's report must stand on a
line where gcov starts functions (FN on the head's line), with the sum of
their execution counts as its count (a constructor's two emitted forms and
a template's instances add up, and so do the functions of one line); a
function gcov does not list (an inline one
never emitted) must be one vrcov reports as not entered.  The cases hold
functions named in capitals, constructors of classes named so and functions
headed by macro calls."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
# (source, language, compiler, arguments of the one run)
FUNCTION_CASES = [
    (os.path.join(CASES, "c_macro_heads", "macros.c"), "C", "gcc", []),
    (os.path.join(CASES, "cxx_braces", "braces.cpp"), "C++", "g++ -std=c++20", []),
    (os.path.join(CASES, "c_paths", "paths.c"), "C", "gcc", ["3", "-2", "0", "7"]),
]


def gcov_functions(work, source, compiler, args):
    """{start line: summed execution count} of the functions gcov reports."""
    shutil.copy(source, work)
    name = os.path.basename(source)
    subprocess.run(compiler.split() + ["--coverage", "-O0", "-o", "prog", name], cwd=work, check=True)
    subprocess.run(["./prog"] + args, cwd=work, check=True, stdout=subprocess.DEVNULL)
    gcdas = [n for n in os.listdir(work) if n.endswith(".gcda")]
    out = subprocess.run(["gcov", "--json-format", "--stdout"] + gcdas, cwd=work, check=True,
                         capture_output=True, text=True).stdout
    lines = {}
    for text in out.splitlines():
        for f in json.loads(text)["files"]:
            if f["file"] != name:
                continue
            for fn in f["functions"]:
                lines[fn["start_line"]] = lines.get(fn["start_line"], 0) + fn["execution_count"]
    return lines


def kit_functions(vrinst, vrcov, work, source, language, compiler, args):
    """{name: (FN line, FNDA count)} of vrcov's LCOV file."""
    inst = os.path.join(work, "inst")
    kitlib.instrument(vrinst, [source], inst, language)
    exe = os.path.join(work, "copy")
    subprocess.run(compiler.split() + ["-Wall", "-Wextra", "-Werror", "-o", exe,
                                       os.path.join(inst, os.path.basename(source))], check=True)
    data = os.path.join(work, "vrcov.data")
    subprocess.run([exe] + args, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, VRN_DATA=data))
    info = os.path.join(work, "cov.info")
    subprocess.run([vrcov, "--quiet", "--lcov", info, data], check=True)
    lines, counts = {}, {}
    with open(info) as f:
        for text in f:
            if text.startswith("FN:"):
                line, name = text[3:].rstrip("\n").split(",", 1)
                lines[name] = int(line)
            elif text.startswith("FNDA:"):
                count, name = text[5:].rstrip("\n").split(",", 1)
                counts[name] = int(count)
    return {name: (lines[name], counts[name]) for name in lines}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--vrcov", required=True)
    opts = parser.parse_args()
    if not shutil.which("gcov"):
        print("gcov not found: skipped")
        return 77
    compared = failed = 0
    for source, language, compiler, args in FUNCTION_CASES:
        work = tempfile.mkdtemp(prefix="vrinst-kit-gcov-functions-")
        try:
            os.makedirs(os.path.join(work, "gcov"))
            theirs = gcov_functions(os.path.join(work, "gcov"), source, compiler, args)
            ours = kit_functions(os.path.abspath(opts.binary), os.path.abspath(opts.vrcov), work, source,
                                 language, compiler, args)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        # Functions on one line (a class in a line) are compared as their sum, as gcov's are.
        by_line = {}
        for name, (line, count) in ours.items():
            names, total = by_line.get(line, ([], 0))
            by_line[line] = (names + [name], total + count)
        for line, (names, count) in sorted(by_line.items()):
            compared += len(names)
            name = " + ".join(sorted(names))
            if line in theirs:
                same = theirs[line] == count
                print("%s %s:%d %s: vrcov %d, gcov %d" % ("ok  " if same else "FAIL", os.path.basename(source),
                                                        line, name, count, theirs[line]))
            else:
                same = count == 0
                print("%s %s:%d %s: vrcov %d, gcov lists no function there" %
                      ("ok  " if same else "FAIL", os.path.basename(source), line, name, count))
            failed += 0 if same else 1
    print("gcov function entries: %d functions, %d differ" % (compared, failed))
    return 1 if failed or compared < 10 else 0


if __name__ == "__main__":
    sys.exit(main())
