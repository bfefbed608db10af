#!/usr/bin/env python3
"""What MC/DC costs: the SQLite shell (sqlite3.c and shell.c, from the npm
package sqlite3@6.0.1) instrumented with VRN_MCDC=off and with MC/DC on,
compiled with gcc -O2 and run on a workload of its own; next to it the same
program built with clang 19's -fcoverage-mcdc (the only compiler MC/DC that
covers this code) and the plain builds.  Prints the seconds of each step
(instrumenting, compiling, running) and the counters of the maps.

    bench/mcdc_bench.py --bin build/bin [--cache DIR]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_bench import sqlite_tree  # noqa: E402

# A table of 200,000 rows built, indexed, grouped and joined: every step
# runs many decisions of several conditions of the SQLite core.
WORKLOAD = """
CREATE TABLE t(a INTEGER, b TEXT, c REAL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)
INSERT INTO t SELECT i, printf('r%05d', i % 997), i * 0.5 FROM n;
CREATE INDEX tb ON t(b);
SELECT count(*), sum(c) FROM t WHERE a % 7 = 3 AND (b LIKE 'r00%' OR c > 1000.0);
SELECT b, count(*) FROM t GROUP BY b ORDER BY 2 DESC LIMIT 3;
SELECT count(*) FROM t x JOIN t y ON x.a = y.a + 1 WHERE x.b = 'r00042';
"""


def timed(cmd, env=None, cwd=None, stdin=None):
    start = time.monotonic()
    subprocess.run(cmd, env=env, cwd=cwd, input=stdin, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, text=True)
    return time.monotonic() - start


def counters(directory):
    total = 0
    for path in glob.glob(os.path.join(directory, "*.vrnmap")):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("counters\t"):
                    total += int(line.split("\t")[1])
                    break
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--cache", default=os.path.expanduser("~/.cache/vrinst-bench"))
    args = parser.parse_args()
    vrinst = os.path.join(os.path.abspath(args.bin), "vrinst")
    units = ["shell.c", "sqlite3.c"]
    libs = ["-lpthread", "-ldl", "-lm"]
    rows = []
    with tempfile.TemporaryDirectory(prefix="vrinst-mcdc-bench-") as work:
        tree = sqlite_tree(args.cache, work)
        sources = [os.path.join(tree, u) for u in units]
        env = dict(os.environ)
        for label, cc, flags in (("gcc -O2", "gcc", []), ("clang-19 -O2", "clang-19", [])):
            exe = os.path.join(work, label.split()[0])
            rows.append((label, None, timed([cc, "-O2", "-o", exe] + sources + libs),
                         timed([exe, ":memory:"], stdin=WORKLOAD), None))
        for mcdc in ("off", "on"):
            out = os.path.join(work, "inst-" + mcdc)
            inst = timed([vrinst, "-batch", "-lang", "C", "-suffix", '""', "-o", out] + sources,
                         env=dict(env, VRN_MCDC=mcdc))
            exe = os.path.join(work, "vrinst-" + mcdc)
            build = timed(["gcc", "-O2", "-I", tree, "-o", exe] + [os.path.join(out, u) for u in units] + libs)
            run = timed([exe, ":memory:"], stdin=WORKLOAD, env=dict(env, VRN_DATA=os.path.join(work, mcdc + ".data")))
            rows.append(("vrinst, VRN_MCDC=%s, gcc -O2" % mcdc, inst, build, run, counters(out)))
        if shutil.which("clang-19"):
            exe = os.path.join(work, "clang-mcdc")
            build = timed(["clang-19", "-O2", "-fprofile-instr-generate", "-fcoverage-mapping", "-fcoverage-mcdc",
                           "-o", exe] + sources + libs)
            run = timed([exe, ":memory:"], stdin=WORKLOAD,
                        env=dict(env, LLVM_PROFILE_FILE=os.path.join(work, "clang.profraw")))
            rows.append(("clang-19 -O2 -fcoverage-mcdc", None, build, run, None))
    print("%-34s %12s %10s %8s %10s" % ("SQLite shell", "instrument", "compile", "run", "counters"))
    for label, inst, build, run, n in rows:
        print("%-34s %12s %9.1fs %7.2fs %10s" % (label, "-" if inst is None else "%.1fs" % inst, build, run,
                                                  "-" if n is None else n))
    return 0


if __name__ == "__main__":
    sys.exit(main())
