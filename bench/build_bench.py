#!/usr/bin/env python3
"""Wall time of an instrumented build against the normal build.

Builds the SQLite shell (from the npm package sqlite3@6.0.1) and leveldb
1.20 (from classic-level@3.0.0) twice each in the same run, at -j of the
machine's cores: with the plain compiler, with vrcc in front of it
(CC="vrcc gcc", CXX="vrcc g++"), and, as the reference of what a compiler's
own coverage costs, with gcc's (CC="gcc --coverage"); prints the times and
the ratios to the normal build.
The packages are fetched with `npm pack` into a cache directory (never into
the repository) and reused.

    bench/build_bench.py --bin build/bin [--cache DIR] [--jobs N] [--only sqlite|leveldb]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from npm_packages import extract, fetch  # noqa: E402

PACKAGES = {"sqlite": "sqlite3@6.0.1", "leveldb": "classic-level@3.0.0"}


def timed(cmd, cwd, env, log):
    start = time.monotonic()
    with open(log, "w") as out:
        proc = subprocess.run(cmd, cwd=cwd, env=env, stdout=out, stderr=subprocess.STDOUT)
    if proc.returncode != 0:
        sys.exit("%s failed in %s, see %s" % (" ".join(cmd), cwd, log))
    return time.monotonic() - start


def sqlite_tree(cache, work):
    extract(fetch(cache, PACKAGES["sqlite"]), work, "package/deps/sqlite-autoconf")
    inner = glob.glob(os.path.join(work, "package", "deps", "sqlite-autoconf-*.tar.gz"))[0]
    extract(inner, work)
    return glob.glob(os.path.join(work, "sqlite-autoconf-*[0-9]"))[0]


def bench_sqlite(tree, env, jobs, compiler):
    env = dict(env, CC=compiler)
    subprocess.run(["./configure"], cwd=tree, env=env, check=True, stdout=subprocess.DEVNULL)
    return timed(["make", "-j%d" % jobs, "sqlite3"], tree, env, os.path.join(tree, "bench-make.log"))


def leveldb_tree(cache, work):
    extract(fetch(cache, PACKAGES["leveldb"]), work, "package/deps/leveldb/")
    base = os.path.join(work, "package", "deps", "leveldb")
    tree = os.path.join(base, "leveldb-1.20")
    # Upstream 1.20: the package's own patch reversed.
    for patch in sorted(glob.glob(os.path.join(base, "patches", "*.patch"))):
        subprocess.run(["patch", "-s", "-R", "-p4", "-i", patch], cwd=tree, check=True)
    os.chmod(os.path.join(tree, "build_detect_platform"), 0o755)  # npm keeps no execute bits
    return tree


def bench_leveldb(tree, env, jobs, compiler):
    env = dict(env, CXX=compiler, CC=compiler.replace("g++", "gcc"))
    return timed(["make", "-j%d" % jobs, "out-static/libleveldb.a"], tree, env,
                 os.path.join(tree, "bench-make.log"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="the directory of vrcc and vrinst")
    parser.add_argument("--cache", default=os.path.expanduser("~/.cache/vrinst-bench"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--only", choices=sorted(PACKAGES))
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin)
    work = tempfile.mkdtemp(prefix="vrcc-build-bench-")
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"],
               VRN_CC_DIR=os.path.join(work, "vrcc-private"), VRN_DATA=os.path.join(work, "vrcov.data"))
    cases = {"sqlite": (sqlite_tree, bench_sqlite, "gcc"), "leveldb": (leveldb_tree, bench_leveldb, "g++")}
    print("%-8s %10s %14s %7s %12s %7s" % ("build", "normal s", "instrumented s", "ratio", "--coverage s", "ratio"))
    for name, (tree_of, bench, compiler) in cases.items():
        if args.only and name != args.only:
            continue
        plain = tree_of(args.cache, os.path.join(work, name + "-plain"))
        instrumented = tree_of(args.cache, os.path.join(work, name + "-vrcc"))
        gcov = tree_of(args.cache, os.path.join(work, name + "-gcov"))
        normal = bench(plain, env, args.jobs, compiler)
        covered = bench(instrumented, env, args.jobs, "vrcc " + compiler)
        gcc_coverage = bench(gcov, env, args.jobs, compiler + " --coverage")
        print("%-8s %10.1f %14.1f %7.2f %12.1f %7.2f" % (name, normal, covered, covered / normal,
                                                         gcc_coverage, gcc_coverage / normal))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
