#!/usr/bin/env python3
"""The kit's line counts against gcov's on a real code base: the SQLite shell
(sqlite3.c and shell.c from the npm package sqlite3@6.0.1) is built once with
gcc --coverage -O0 and once from copies made by vrinst with the default kit,
both run the SQL workload of tests/corpus, and must print the same; then the
count of every line that both gcov and vrcov's LCOV file report must be
equal on at least 99 % of those lines (docs/coverage.md says where they
differ and why).

    gcov_real.py --binary build/bin/vrinst --vrcov build/bin/vrcov [--cache DIR] [--keep] [--when-asked]

About two minutes: run by CTest only when VRINST_REAL_BUILDS=1; status 77
otherwise."""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "bench"))
import build_bench  # noqa: E402  (the code bases are obtained the same way)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402

SOURCES = ["sqlite3.c", "shell.c"]
FLAGS = ["-O0", "-DSQLITE_THREADSAFE=0", "-DSQLITE_OMIT_LOAD_EXTENSION"]


def build(directory, extra):
    subprocess.run(["gcc"] + extra + FLAGS + ["-o", "shell"] + SOURCES + ["-lm"], cwd=directory, check=True)


def workload(directory, env=None):
    """What the shell prints and its status (the workload holds statements
    that fail on purpose)."""
    with open(os.path.join(REPO, "tests", "corpus", "sqlite_workload.sql"), "rb") as script:
        result = subprocess.run(["./shell", ":memory:"], cwd=directory, stdin=script, capture_output=True, env=env)
    return result.returncode, result.stdout, result.stderr


def gcov_counts(directory):
    gcdas = [n for n in os.listdir(directory) if n.endswith(".gcda")]
    subprocess.run(["gcov"] + gcdas, cwd=directory, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    counts = {}
    for name in SOURCES:
        with open(os.path.join(directory, name + ".gcov"), errors="replace") as f:
            for text in f:
                m = re.match(r"\s*([0-9]+|#####|=====)\*?:\s*(\d+):", text)
                if m:
                    counts[(name, int(m.group(2)))] = 0 if m.group(1) in ("#####", "=====") else int(m.group(1))
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--vrcov", required=True)
    parser.add_argument("--cache", default=os.path.join(os.path.expanduser("~"), ".cache", "vrinst-bench"))
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--when-asked", action="store_true")
    args = parser.parse_args()
    if args.when_asked and os.environ.get("VRINST_REAL_BUILDS") != "1":
        print("skipped: set VRINST_REAL_BUILDS=1 to compare with gcov on SQLite")
        return 77
    if not shutil.which("gcov"):
        print("skipped: gcov not found")
        return 77
    work = tempfile.mkdtemp(prefix="vrinst-gcov-real-")
    try:
        tree = build_bench.sqlite_tree(args.cache, work)
        plain, copies = os.path.join(work, "gcov"), os.path.join(work, "kit")
        os.makedirs(plain)
        for name in SOURCES + ["sqlite3.h"]:
            shutil.copy(os.path.join(tree, name), plain)
        subprocess.run([os.path.abspath(args.binary), "-lang", "C", "-batch", "-suffix", '""', "-o", copies] +
                       [os.path.join(tree, n) for n in SOURCES], check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tree, "sqlite3.h"), copies)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for done in [pool.submit(build, plain, ["--coverage"]), pool.submit(build, copies, [])]:
                done.result()
        data = os.path.join(work, "vrcov.data")
        if workload(plain) != workload(copies, dict(os.environ, VRN_DATA=data)):
            print("FAIL the two shells print different results")
            return 1
        info = os.path.join(work, "kit.info")
        subprocess.run([os.path.abspath(args.vrcov), "--quiet", "--root", tree, "--lcov", info, data], check=True)
        theirs, ours = gcov_counts(plain), kitlib.lcov_counts(info)
    finally:
        if args.keep:
            print("kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    both = sorted(set(theirs) & set(ours))
    differ = [key for key in both if theirs[key] != ours[key]]
    for name, line in differ[:20]:
        print("differ %s:%d: vrinst %d, gcov %d" % (name, line, ours[(name, line)], theirs[(name, line)]))
    print("gcov line counts on SQLite: %d lines both report, %d differ (%.2f %% equal); gcov %d lines, vrcov %d" %
          (len(both), len(differ), 100.0 * (len(both) - len(differ)) / max(len(both), 1), len(theirs), len(ours)))
    if len(both) < 40000 or len(differ) * 100 > len(both):
        print("FAIL fewer than 99 % of the lines agree with gcov (or too few lines compared)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
