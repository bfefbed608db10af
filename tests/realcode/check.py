#!/usr/bin/env python3
"""Instruments real C and C++ sources found on the machine with the bundled
default side files and checks that every copy compiles wherever its original
does, and that the run reports no error.

The sources are those that Debian's development packages ship as examples or
sources (zlib, libpng, GoogleTest).  A source whose original does not compile
here (a missing header) is passed over; when none is found the check is
skipped (exit status 77).
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKIP = 77

GTEST = "/usr/src/googletest"
GTEST_FLAGS = ["-std=c++17", "-I" + GTEST + "/googletest", "-I" + GTEST + "/googletest/include",
               "-I" + GTEST + "/googlemock", "-I" + GTEST + "/googlemock/include"]

# (glob, language, compiler, flags)
SOURCES = [
    ("/usr/share/doc/zlib1g-dev/examples/*.c", "C", "gcc", []),
    ("/usr/share/doc/libpng-dev/examples/*.c", "C", "gcc", []),
    (GTEST + "/googletest/src/*.cc", "C++", "g++", GTEST_FLAGS),
    (GTEST + "/googlemock/src/*.cc", "C++", "g++", GTEST_FLAGS),
]


def compiles(compiler, flags, path, include_dir):
    cmd = [compiler, "-fsyntax-only", "-w", "-I" + include_dir] + flags + [path]
    return subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).returncode == 0, cmd


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    opts = parser.parse_args()

    checked = failed = 0
    work = tempfile.mkdtemp(prefix="vrinst-realcode-")
    try:
        for pattern, lang, compiler, flags in SOURCES:
            for src in sorted(glob.glob(pattern)):
                src_dir = os.path.dirname(src)
                ok, _ = compiles(compiler, flags, src, src_dir)
                if not ok:
                    continue
                out_dir = os.path.join(work, str(checked))
                env = dict(os.environ, VRN_UTIL=os.path.join(REPO, "util"))
                run = subprocess.run([opts.binary, "-batch", "-lang", lang, "-o", out_dir, src], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                name = os.path.basename(src)
                stem, ext = os.path.splitext(name)
                copy = os.path.join(out_dir, stem + ".inst" + ext)
                checked += 1
                problems = []
                if run.returncode != 0:
                    problems.append("exit status %d" % run.returncode)
                if "ERROR[" in run.stdout or run.stderr:
                    problems.append("messages:\n" + run.stdout + run.stderr)
                if not os.path.exists(copy):
                    problems.append("no copy written")
                else:
                    ok, cmd = compiles(compiler, flags, copy, src_dir)
                    if not ok:
                        err = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                             text=True).stderr
                        problems.append("the copy does not compile:\n" + "\n".join(err.splitlines()[:15]))
                    with open(copy, errors="replace") as f:
                        begins = len(re.findall(r"/\* function begin \*/", f.read()))
                if problems:
                    failed += 1
                    print("FAIL %s" % src)
                    for p in problems:
                        print("  " + p.replace("\n", "\n  "))
                else:
                    print("ok   %s (%d functions)" % (src, begins))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if checked == 0:
        print("no real sources found: skipped")
        return SKIP
    print("realcode: %d passed, %d failed" % (checked - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
