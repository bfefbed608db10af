#!/usr/bin/env python3
"""The kit's function entries against gcov's on a real code base: the SQLite
shell, built and run as gcov_real.py builds and runs it (gcc --coverage -O0,
and the kit's copies).  Of the functions vrcov's LCOV file and gcov's JSON
output both start on a line, the counts must be equal (the functions of one
line compared as their sum); no function vrcov reports as not entered may be
one gcov saw run; and at least 99 % of gcov's functions must stand on the
line of one of vrcov's (FN on the head's line).  The functions of the
clauses the build leaves out are not compiled: vrcov lists them apart and
gcov not at all.

    gcov_functions_real.py --binary build/bin/vrinst --vrcov build/bin/vrcov [--cache DIR] [--when-asked]

About two minutes: run by CTest only when VRINST_REAL_BUILDS=1; status 77
otherwise."""
import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gcov_real  # noqa: E402  (the same build, the same workload)


def gcov_functions(directory):
    """{(source name, start line): summed execution count}."""
    gcdas = [n for n in os.listdir(directory) if n.endswith(".gcda")]
    out = subprocess.run(["gcov", "--json-format", "--stdout"] + gcdas, cwd=directory, check=True,
                         capture_output=True, text=True, errors="replace").stdout
    counts = {}
    for text in out.splitlines():
        for f in json.loads(text)["files"]:
            name = os.path.basename(f["file"])
            if name not in gcov_real.SOURCES:
                continue
            for fn in f["functions"]:
                key = (name, fn["start_line"])
                counts[key] = counts.get(key, 0) + fn["execution_count"]
    return counts


def lcov_functions(path, name_of=os.path.basename):
    """{(source name, FN line): summed FNDA count} (name_of makes the name
    of an SF path)."""
    lines, counts, name = {}, {}, None
    with open(path) as f:
        for text in f:
            if text.startswith("SF:"):
                name = name_of(text[3:].strip())
            elif text.startswith("FN:"):
                line, function = text[3:].rstrip("\n").split(",", 1)
                lines[(name, function)] = int(line)
            elif text.startswith("FNDA:"):
                count, function = text[5:].rstrip("\n").split(",", 1)
                counts[(name, function)] = int(count)
    by_line = {}
    for (name, function), line in lines.items():
        by_line[(name, line)] = by_line.get((name, line), 0) + counts[(name, function)]
    return by_line


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--vrcov", required=True)
    parser.add_argument("--cache", default=os.path.join(os.path.expanduser("~"), ".cache", "vrinst-bench"))
    parser.add_argument("--when-asked", action="store_true")
    args = parser.parse_args()
    if args.when_asked and os.environ.get("VRINST_REAL_BUILDS") != "1":
        print("skipped: set VRINST_REAL_BUILDS=1 to compare with gcov on SQLite")
        return 77
    if not shutil.which("gcov"):
        print("skipped: gcov not found")
        return 77
    work = tempfile.mkdtemp(prefix="vrinst-gcov-functions-real-")
    try:
        tree = gcov_real.build_bench.sqlite_tree(args.cache, work)
        plain, copies = os.path.join(work, "gcov"), os.path.join(work, "kit")
        os.makedirs(plain)
        for name in gcov_real.SOURCES + ["sqlite3.h"]:
            shutil.copy(os.path.join(tree, name), plain)
        subprocess.run([os.path.abspath(args.binary), "-lang", "C", "-batch", "-suffix", '""', "-o", copies] +
                       [os.path.join(tree, n) for n in gcov_real.SOURCES], check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tree, "sqlite3.h"), copies)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for done in [pool.submit(gcov_real.build, plain, ["--coverage"]), pool.submit(gcov_real.build, copies, [])]:
                done.result()
        data = os.path.join(work, "vrcov.data")
        if gcov_real.workload(plain) != gcov_real.workload(copies, dict(os.environ, VRN_DATA=data)):
            print("FAIL the two shells print different results")
            return 1
        info = os.path.join(work, "kit.info")
        subprocess.run([os.path.abspath(args.vrcov), "--quiet", "--root", tree, "--lcov", info, data], check=True)
        theirs, ours = gcov_functions(plain), lcov_functions(info)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    both = sorted(set(theirs) & set(ours))
    differ = [key for key in both if theirs[key] != ours[key]]
    ran = [key for key in ours if ours[key] == 0 and theirs.get(key, 0) != 0]
    placed = sum(1 for key in theirs if key in ours)
    for name, line in (differ + ran)[:20]:
        print("differ %s:%d: vrcov %d, gcov %d" % (name, line, ours[(name, line)], theirs[(name, line)]))
    print("gcov function entries on SQLite: %d lines of functions both report, %d counts differ; %d not entered "
          "that gcov saw run; %d of gcov's %d on a line of vrcov's (%d)" %
          (len(both), len(differ), len(ran), placed, len(theirs), len(ours)))
    if differ or ran or len(both) < 2000 or placed * 100 < len(theirs) * 99:
        print("FAIL")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
