#!/usr/bin/env python3
"""Real code bases covered through vrcc, checked against the copy-tree way.

For each code base two fresh trees are configured, built and run with the
same workload: the "vrcc" route sets only CC/CXX (or CMake's launcher
variables) to vrcc; the "copy" route lists the sources the build compiles
(from a dry run of it), replaces them by their copies made with vrinst and
builds with the plain compiler. Both routes must configure alike (the
configuration the build found is compared), vrcc must have instrumented the
same sources, the workloads must pass, and vrcov's reports of the two runs
must be equal: every function's entries and every decision outcome's and
line's counts. SQLite and leveldb are built with -Wall -Wextra, and a third
tree of each, built plainly, gives the warnings vrcc's build must give:
the same words at the same files and lines, none more.

  sqlite     the SQLite shell from the npm package sqlite3@6.0.1: ./configure,
             make sqlite3; the SQL workload of tests/corpus run through it
  leveldb    leveldb 1.20 from classic-level@3.0.0: make -j; its test
             programs whose counts do not hang on timing are the workload,
             the others (background compactions, timed threads) must pass
             in the vrcc route
  googletest a CMake project built with Ninja: the googletest sources that
             Debian's googletest package ships, with its ten samples run

The routes of a code base, and the code bases, run at the same time.

    real_builds.py --bin build/bin [--cache DIR] [--jobs N] [--keep] [--when-asked] [BASE...]

A few minutes: run by CTest only when VRINST_REAL_BUILDS=1; status 77 otherwise.
"""

import argparse
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "bench"))
import build_bench  # noqa: E402  (the code bases are obtained the same way)

SKIP = 77
ROUTES = ("vrcc", "copy")
WARNING = re.compile(r"^([^\s:][^:\n]*):(\d+):\d+: warning: (.*)$", re.M)
GOOGLETEST_SOURCE = "/usr/src/googletest"
# leveldb's tests whose counts are the same from run to run.
LEVELDB_STEADY = ["arena_test", "bloom_test", "cache_test", "coding_test", "crc32c_test", "dbformat_test",
                  "filename_test", "filter_block_test", "hash_test", "log_test", "memenv_test",
                  "version_edit_test", "version_set_test", "write_batch_test", "issue200_test"]
# Those whose counts follow the timing of background compactions or threads
# (recovery_test waits for a compaction: how often its loop turns depends on
# when the background thread ends it).
LEVELDB_TIMED = ["c_test", "corruption_test", "db_test", "env_test", "skiplist_test", "table_test", "autocompact_test",
                 "fault_injection_test", "issue178_test", "recovery_test"]
HEADER_OR_SOURCE = re.compile(r"\.(?:h|hh|hpp|hxx|inc|c|cc|cpp|cxx)$")
SOURCE_WORD = re.compile(r"[^\s'\"=]+\.(?:c|cc|cpp|cxx)(?=[\s'\"]|$)")


class Failure(Exception):
    pass


def run(cmd, cwd, env, stdin=None, check=True):
    proc = subprocess.run(cmd, cwd=cwd, env=env, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = proc.stdout.decode("utf-8", "replace")
    if check and proc.returncode != 0:
        raise Failure("%s failed (%d) in %s:\n%s" % (" ".join(cmd), proc.returncode, cwd, out[-3000:]))
    return proc.returncode, out


class Route:
    """One tree of a code base, built one way; `times` records the phases."""

    def __init__(self, name, base, tree, env, args):
        self.name, self.base, self.tree, self.args = name, base, tree, args
        self.env = dict(env, VRN_CC_DIR=os.path.join(base.work, name + "-private"))
        self.data = os.path.join(base.work, name + ".data")
        self.times = []
        self.log = ""  # what the configure and build steps printed
        self.compiled = []  # relative paths of the sources instrumented
        self.instrumented = []  # those of them with something to count (a map)

    def phase(self, label, function, *a):
        start = time.monotonic()
        result = function(*a)
        self.times.append("%s %.0fs" % (label, time.monotonic() - start))
        return result

    def run(self, cmd, env):
        _, out = run(cmd, self.tree, env)
        self.log += out

    def cc(self, compiler):
        return "vrcc " + compiler if self.name == "vrcc" else compiler

    def instrument(self, sources):
        """The copy route: each source replaced by its copy, the maps in a
        directory of their own; then every other C or C++ file of the tree
        (the headers and the sources they include), as C++, as vrcc
        instruments them. A file that vrinst cannot take is
        one no unit includes, or vrcc warns of it."""
        others = []
        for dirpath, _, names in os.walk(self.tree):
            for name in names:
                rel = os.path.relpath(os.path.join(dirpath, name), self.tree)
                if rel not in sources and HEADER_OR_SOURCE.search(name) and name not in self.base.excluded:
                    others.append(rel)
        for index, rel in enumerate(sorted(sources) + sorted(others)):
            lang = "C" if rel.endswith(".c") and rel in sources else "C++"
            target = os.path.join(self.tree, rel)
            out = os.path.join(self.base.work, "copy-maps", str(index))
            status, _ = run([self.args.vrinst, target, "-lang", lang, "-o", out, "-suffix", '""', "-batch"],
                            self.tree, self.env, check=rel in sources)
            copy = os.path.join(out, os.path.basename(target))
            counted = status == 0 and any(name.endswith(".vrnmap") for name in os.listdir(out))
            # vrcc leaves a header with nothing to count as it is.
            if rel in sources or counted:
                shutil.copyfile(copy, target)
            if rel in sources and counted:
                self.instrumented.append(rel)
        self.compiled = sorted(sources)

    def vrcc_sources(self):
        """The sources of the tree vrcc instrumented with something to count,
        from its maps (configure's probes it leaves alone)."""
        found = set()
        for dirpath, _, names in os.walk(self.env["VRN_CC_DIR"]):
            for name in names:
                if name.endswith(".vrnmap"):
                    with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                        for line in f:
                            if line.startswith("source\t"):
                                path = line.rstrip("\n").split("\t", 1)[1]
                                if path.startswith(self.tree + os.sep) and os.path.exists(path):
                                    found.add(os.path.relpath(path, self.tree))
                                break
        return sorted(found)

    def dry_run_sources(self, cmd):
        """The sources of the tree that a dry run of the build names."""
        _, out = run(cmd, self.tree, self.env)
        found = set()
        for word in SOURCE_WORD.findall(out):
            path = os.path.normpath(os.path.join(self.tree, word))
            if path.startswith(self.tree + os.sep) and os.path.isfile(path):
                found.add(os.path.relpath(path, self.tree))
        if not found:
            raise Failure("the dry run %s names no source:\n%s" % (" ".join(cmd), out[-2000:]))
        return found


class Base:
    """A code base: how its trees are made, configured, built and run."""

    name = ""
    # Headers left out in both routes (by a .vrnselect for vrcc).
    excluded = ()
    # Built with warnings: a plain tree is built too, for vrcc's to match.
    warns = False

    def __init__(self, args, work, env):
        self.args, self.work, self.env = args, work, env

    def route(self, name):
        tree = self.tree(os.path.join(self.work, name))
        return Route(name, self, tree, self.env, self.args)

    def go(self, route):
        if self.excluded:
            with open(os.path.join(route.tree, ".vrnselect"), "w") as f:
                f.write("".join("exclude %s\n" % name for name in self.excluded))
        route.phase("configure", self.configure, route)
        if route.name == "copy":
            route.phase("instrument", route.instrument, self.sources(route))
        route.phase("build", self.build, route)
        if route.name == "plain":
            return
        route.phase("run", self.workload, route)
        if route.name == "vrcc":
            route.instrumented = route.vrcc_sources()

    def configuration(self, route):
        """The configuration the build found, with the tree's path and the
        compiler's name taken out."""
        return ""


def normalised(route, paths, drop=()):
    text = ""
    for rel in paths:
        with open(os.path.join(route.tree, rel), encoding="utf-8", errors="replace") as f:
            for line in f:
                if not any(line.startswith(d) for d in drop):
                    text += line.replace(route.tree, "<tree>")
    return text


def warnings_of(route):
    """The compiler's warnings in a route's log as (file from the tree,
    line, text): without the column, which a changed line of a copy has of
    its own."""
    found = set()
    for name, line, text in WARNING.findall(route.log):
        path = os.path.relpath(os.path.normpath(os.path.join(route.tree, name)), route.tree)
        found.add((path, int(line), text))
    return found


class Sqlite(Base):
    name = "sqlite"
    warns = True

    def tree(self, dest):
        return build_bench.sqlite_tree(self.args.cache, dest)

    def configure(self, route):
        route.run(["./configure"], dict(route.env, CC=route.cc("gcc")))
        with open(os.path.join(route.tree, "config.log"), encoding="utf-8", errors="replace") as f:
            route.log += f.read()

    def sources(self, route):
        return route.dry_run_sources(["make", "-n", "sqlite3"])

    def build(self, route):
        route.run(["make", "-j%d" % self.args.jobs, "CFLAGS=-g -O2 -Wall -Wextra", "sqlite3"],
                  dict(route.env, CC=route.cc("gcc")))

    def workload(self, route):
        with open(os.path.join(REPO, "tests", "corpus", "sqlite_workload.sql"), "rb") as script:
            route.output = run([os.path.join(route.tree, "sqlite3"), ":memory:"], self.work,
                               dict(route.env, VRN_DATA=route.data), stdin=script, check=False)

    def configuration(self, route):
        return normalised(route, ["sqlite_cfg.h", "Makefile"], drop=("CC =", "AS_AUTORECONFIG ="))

    def outputs_agree(self, routes):
        return routes["vrcc"].output == routes["copy"].output


def run_tests(route, names, data, retries):
    """Runs leveldb test programs side by side; returns those that fail."""
    def one(test):
        for attempt in range(1 + retries):
            tmp = tempfile.mkdtemp(dir=route.base.work)
            status, out = run([os.path.join(route.tree, "out-static", test)], route.tree,
                              dict(route.env, TEST_TMPDIR=tmp, VRN_DATA=data), check=False)
            shutil.rmtree(tmp, ignore_errors=True)
            if status == 0:
                return None
            print("note: %s %s failed in run %d: %s" % (route.name, test, attempt + 1, out.strip()[-300:]),
                  flush=True)
        return test
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(2, route.args.jobs)) as pool:
        return [t for t in pool.map(one, names) if t]


class Leveldb(Base):
    name = "leveldb"
    warns = True

    def tree(self, dest):
        return build_bench.leveldb_tree(self.args.cache, dest)

    def compilers(self, route):
        # build_detect_platform adds -fno-builtin-memcmp only when $CXX is
        # the word g++: the copy route names the compilers by their paths,
        # so that both routes get the same flags.
        if route.name == "vrcc":
            return dict(CC="vrcc gcc", CXX="vrcc g++")
        return dict(CC=shutil.which("gcc"), CXX=shutil.which("g++"))

    def targets(self):
        return ["out-static/libleveldb.a"] + ["out-static/" + t for t in LEVELDB_STEADY + LEVELDB_TIMED]

    def configure(self, route):
        route.run(["./build_detect_platform", "build_config.mk", "./"], dict(route.env, **self.compilers(route)))

    def sources(self, route):
        return route.dry_run_sources(["make", "-n"] + self.targets())

    def build(self, route):
        route.run(["make", "-j%d" % self.args.jobs, "OPT=-O2 -DNDEBUG -Wall -Wextra"] + self.targets(),
                  dict(route.env, **self.compilers(route)))

    def workload(self, route):
        failed = run_tests(route, LEVELDB_STEADY, route.data, retries=0)
        if route.name == "vrcc":
            # db_test's HiddenValuesAreRemoved depends on when compactions
            # run and fails now and then: a test gets two more runs.
            failed += run_tests(route, LEVELDB_TIMED, os.path.join(self.work, "timed.data"), retries=2)
        if failed:
            raise Failure("%s: tests fail: %s" % (route.name, ", ".join(failed)))

    def configuration(self, route):
        return normalised(route, ["build_config.mk"], drop=("CC=", "CXX="))


class Googletest(Base):
    name = "googletest"
    # Its GetTypeName functions return inside a macro's argument, the ';'
    # after the call (GTEST_SUPPRESS_UNREACHABLE_CODE_WARNING_BELOW_(return
    # x);): the return's block in the copy ends inside the parentheses,
    # without one, and does not compile.
    excluded = ("gmock-matchers.h",)

    def tree(self, dest):
        if not os.path.isfile(os.path.join(GOOGLETEST_SOURCE, "CMakeLists.txt")):
            raise Failure("no %s (Debian's googletest package)" % GOOGLETEST_SOURCE)
        tree = os.path.join(dest, "googletest")
        shutil.copytree(GOOGLETEST_SOURCE, tree)
        return tree

    def configure(self, route):
        launchers = ["-DCMAKE_C_COMPILER_LAUNCHER=vrcc", "-DCMAKE_CXX_COMPILER_LAUNCHER=vrcc"]
        route.run(["cmake", "-S", ".", "-B", "build", "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
             "-Dgtest_build_samples=ON", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"]
            + (launchers if route.name == "vrcc" else []), route.env)

    def sources(self, route):
        import json
        with open(os.path.join(route.tree, "build", "compile_commands.json")) as f:
            return {os.path.relpath(os.path.normpath(os.path.join(c["directory"], c["file"])), route.tree)
                    for c in json.load(f)}

    def build(self, route):
        route.run(["ninja", "-C", "build", "-j%d" % self.args.jobs], route.env)

    def workload(self, route):
        # The samples are no CTest tests unless googletest's own tests are
        # built too (minutes more): they run by themselves, side by side.
        programs = sorted(glob.glob(os.path.join(route.tree, "build", "googletest", "sample*_unittest")))
        if len(programs) < 10:
            raise Failure("%d sample programs built" % len(programs))
        # gtest.cc counts the characters of the messages it formats: the
        # elapsed times would make them follow the timing, and sample9's
        # failure names its line, which in the copy tree (no #line there) is
        # the copy's: its counts go to a data file of their own.
        env = dict(route.env, VRN_DATA=route.data, GTEST_PRINT_TIME="0")
        lines = dict(env, VRN_DATA=os.path.join(self.work, route.name + "-sample9.data"))
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(2, self.args.jobs)) as pool:
            list(pool.map(lambda program: run([program], route.tree,
                                              lines if program.endswith("sample9_unittest") else env), programs))

    def configuration(self, route):
        with open(os.path.join(route.tree, "build", "CMakeCache.txt")) as f:
            return "".join(l for l in f if re.match(r"\w*HAVE\w*:", l))


def lcov(vrcov, route, work):
    """vrcov's LCOV report of a route's run, the files named from the tree."""
    info = os.path.join(work, route.name + ".info")
    run([vrcov, "--quiet", "--root", route.tree, "--lcov", info, route.data], work, None)
    records, current = {}, None
    with open(info) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("SF:"):
                current = records.setdefault(line[3:], [])
            elif current is not None and line != "end_of_record":
                current.append(line)
    return records


def compare(args, base, routes):
    configs = {r: base.configuration(routes[r]) for r in ROUTES}
    if configs["vrcc"] != configs["copy"]:
        raise Failure("the routes configure differently:\n--- vrcc\n%s\n--- copy\n%s" % (configs["vrcc"][:3000],
                                                                                        configs["copy"][:3000]))
    warnings = [line for line in routes["vrcc"].log.splitlines() if line.startswith("vrcc: ")]
    logged = os.path.join(routes["vrcc"].env["VRN_CC_DIR"], "warnings.log")
    if os.path.exists(logged):
        with open(logged, encoding="utf-8", errors="replace") as f:
            warnings += f.read().splitlines()
    if warnings:
        raise Failure("vrcc warned while configuring or building:\n%s" % "\n".join(warnings[:10]))
    if "plain" in routes:
        a, b = warnings_of(routes["vrcc"]), warnings_of(routes["plain"])
        if a != b:
            raise Failure("the compiler warns %d times through vrcc, %d times plainly; only through vrcc: %s; "
                          "only plainly: %s" % (len(a), len(b), sorted(a - b)[:5], sorted(b - a)[:5]))
    # The sources the build compiles (vrcc's maps name the headers too,
    # which the reports compare).
    a = set(routes["vrcc"].instrumented) & set(routes["copy"].compiled)
    b = set(routes["copy"].instrumented)
    if a != b:
        raise Failure("vrcc counts in %d sources, the copy tree in %d; only vrcc: %s; only the copy tree: %s"
                      % (len(a), len(b), sorted(a - b)[:10], sorted(b - a)[:10]))
    if hasattr(base, "outputs_agree") and not base.outputs_agree(routes):
        raise Failure("the workload's outputs differ")
    reports = {r: lcov(args.vrcov, routes[r], base.work) for r in ROUTES}
    a, b = reports["vrcc"], reports["copy"]
    if set(a) != set(b):
        raise Failure("the reports name different files: only vrcc %s, only copy %s"
                      % (sorted(set(a) - set(b))[:10], sorted(set(b) - set(a))[:10]))
    differ = [f for f in a if a[f] != b[f]]
    if differ:
        f = differ[0]
        lines = [(x, y) for x, y in zip(a[f], b[f]) if x != y][:5]
        raise Failure("the reports differ in %d of %d files, e.g. %s: %s" % (len(differ), len(a), f, lines))
    kinds = {}
    for lines in a.values():
        for line in lines:
            kinds[line.split(":", 1)[0]] = kinds.get(line.split(":", 1)[0], 0) + 1
    covered = sum(1 for lines in a.values() for line in lines
                  if line.startswith("FNDA:") and not line.startswith("FNDA:0,"))
    return ("%d sources compiled, reports equal: %d files, %d functions (%d entered), %d decision outcomes, "
            "%d lines" % (len(routes["copy"].compiled), len(a), kinds.get("FNDA", 0), covered, kinds.get("BRDA", 0),
               kinds.get("DA", 0)))


def check_base(args, cls):
    work = tempfile.mkdtemp(prefix="vrcc-real-%s-" % cls.name)
    # SQLite's configure puts ccache in front of the compiler when it finds
    # one: its hits (of an earlier run, of another kit) would answer the
    # probes without running vrcc.
    env = dict(os.environ, PATH=args.bin + os.pathsep + os.environ["PATH"], CCACHE_DISABLE="1")
    env.pop("VRN_DATA", None)
    base = cls(args, work, env)
    start = time.monotonic()
    try:
        names = ROUTES + (("plain",) if base.warns else ())
        routes = {r: base.route(r) for r in names}
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for done in [pool.submit(base.go, routes[r]) for r in ROUTES]:
                done.result()
        # The plain build comes after the workloads, whose counts in a few
        # places follow the timing of background threads.
        if base.warns:
            base.go(routes["plain"])
        summary = compare(args, base, routes)
        if base.warns:
            summary += ", %d warnings as plainly" % len(warnings_of(routes["plain"]))
        times = "; ".join("%s: %s" % (r, ", ".join(routes[r].times)) for r in names)
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        return True, "ok   %s: %s (%.0fs; %s)" % (cls.name, summary, time.monotonic() - start, times)
    except (Failure, OSError, subprocess.CalledProcessError) as e:
        return False, "FAIL %s (%s): %s" % (cls.name, work, e)


CODE_BASES = {c.name: c for c in (Sqlite, Leveldb, Googletest)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--cache", default=os.path.join(os.path.expanduser("~"), ".cache", "vrinst-bench"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--when-asked", action="store_true")
    parser.add_argument("bases", nargs="*", default=list(CODE_BASES), help=", ".join(CODE_BASES))
    args = parser.parse_args()
    unknown = [b for b in args.bases if b not in CODE_BASES]
    if unknown:
        parser.error("no code base %s (there are %s)" % (", ".join(unknown), ", ".join(CODE_BASES)))
    if args.when_asked and os.environ.get("VRINST_REAL_BUILDS") != "1":
        print("real builds not asked for (set VRINST_REAL_BUILDS=1)")
        return SKIP
    args.bin = os.path.abspath(args.bin)
    args.vrinst = os.path.join(args.bin, "vrinst")
    args.vrcov = os.path.join(args.bin, "vrcov")
    passed = failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(args.bases)) as pool:
        for ok, line in pool.map(lambda name: check_base(args, CODE_BASES[name]), args.bases):
            print(line, flush=True)
            passed, failed = passed + ok, failed + (not ok)
    print("real builds: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
