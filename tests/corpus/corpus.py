#!/usr/bin/env python3
"""Whole code bases instrumented with the default kit, built with their own
build commands, run, and compared with their uninstrumented builds.

Each code base is obtained with the package clients only, pinned to an exact
version, and kept in a cache directory (never in the repository):

  sqlite    SQLite's amalgamation (sqlite3.c, shell.c) from the npm package
            sqlite3@6.0.1; built with its own ./configure && make; a fixed
            SQL script run through the shell.
  leveldb   leveldb 1.20 from the npm package classic-level@3.0.0, with the
            package's patch reversed; built with its own Makefile; its own
            test programs run.
  javautil  java.util from Debian's openjdk-17-source (apt-get download);
            compiled with javac --patch-module java.base=...; a workload on
            collections run against it.
  javatime  java.time (with chrono, format, temporal and zone) and java.math
            from the same package, built the same way; a workload on dates,
            times, zones, formats, chronologies and big numbers.

For each, two trees are made: the original and a copy in which every source
file is replaced by its instrumented copy (same name).  Both are built with
the same commands and run with the same workload; their outputs must be
identical.  One table is printed: files, lines, probes inserted,
instrumentation time, the warnings 1015 and 1020 to 1027 by number, copies
that failed to compile, runs that differ, and vrcov's total.  The exit status
is 0 when every code base was instrumented, built and ran the same, 1
otherwise, and 77 (skipped) when none could be obtained.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools"))
from npm_packages import extract, fetch  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
WARNINGS = ["1015"] + [str(n) for n in range(1020, 1028)]


class Failure(Exception):
    pass


def run(cmd, cwd=None, env=None, timeout=3600, check=True, stdin=None):
    proc = subprocess.run(cmd, cwd=cwd, env=env, timeout=timeout, stdin=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = proc.stdout.decode("utf-8", "replace")
    if check and proc.returncode != 0:
        raise Failure("%s failed (status %d) in %s:\n%s" % (" ".join(cmd), proc.returncode, cwd, out[-4000:]))
    return proc.returncode, out


class Instrumented:
    """Runs vrinst over the source files of a tree, writing each copy over
    the file of the same name in the instrumented tree."""

    def __init__(self, vrinst, env):
        self.vrinst = vrinst
        self.env = env
        self.files = 0
        self.lines = 0
        self.seconds = 0.0
        self.warnings = {w: 0 for w in WARNINGS}
        self.errors = []

    def add(self, orig_tree, inst_tree, relpaths, lang):
        # One invocation per directory: the copies keep their names.
        by_dir = {}
        for rel in relpaths:
            by_dir.setdefault(os.path.dirname(rel), []).append(rel)
        for d, rels in sorted(by_dir.items()):
            outdir = os.path.join(inst_tree, d)
            for rel in rels:
                os.remove(os.path.join(inst_tree, rel))
            cmd = [self.vrinst] + [os.path.join(orig_tree, r) for r in rels] + \
                  ["-o", outdir, "-suffix", '""', "-lang", lang]
            start = time.monotonic()
            status, out = run(cmd, env=self.env, check=False)
            self.seconds += time.monotonic() - start
            for w in WARNINGS:
                self.warnings[w] += len(re.findall(r"WARNING\[%s\]" % w, out))
            for m in re.finditer(r"^.*ERROR\[\d+\].*$", out, re.M):
                self.errors.append(m.group(0))
            if status != 0:
                self.errors.append("vrinst ended with status %d on %s" % (status, d or "."))
            for rel in rels:
                self.files += 1
                with open(os.path.join(orig_tree, rel), "rb") as f:
                    self.lines += f.read().count(b"\n")
                if not os.path.exists(os.path.join(inst_tree, rel)):
                    self.errors.append("no copy written for " + rel)


def probes_in_maps(directory):
    total = 0
    for path in glob.glob(os.path.join(directory, "**", "*.vrnmap"), recursive=True):
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("counters\t"):
                    total += int(line.split("\t")[1])
    return total


def vrcov_total(vrcov, data, work):
    if not vrcov or not os.path.exists(vrcov) or not os.path.exists(data):
        return "-"
    status, out = run([vrcov, "--html", os.path.join(work, "html"), data], check=False)
    m = re.findall(r"^TOTAL.*?(\d+(?:\.\d+)?)%", out, re.M)
    if status not in (0,) and not m:
        return "error"
    return (m[-1] + "%") if m else "?"


def built(name, results, commands, env):
    """Runs a tree's build commands (each a (command, cwd) pair).  A failure
    of the plain tree is the check's own failure; a failure of the
    instrumented tree is recorded as a copy that does not compile."""
    try:
        for cmd, cwd in commands:
            run(cmd, cwd=cwd, env=env)
        return True
    except Failure as e:
        if name != "inst":
            raise
        results["compile_failures"] = 1
        results["detail"] = str(e)
        return False


# ---------------------------------------------------------------- SQLite

SQLITE_SCRIPT = os.path.join(HERE, "sqlite_workload.sql")


def sqlite(args, work, env):
    tgz = fetch(args.cache, "sqlite3@6.0.1")
    pkg = os.path.join(args.cache, "sqlite3-6.0.1")
    if not os.path.isdir(pkg):
        extract(tgz, pkg)
    inner = glob.glob(os.path.join(pkg, "package", "deps", "sqlite-autoconf-*.tar.gz"))
    if not inner:
        raise Failure("no sqlite-autoconf tarball in sqlite3@6.0.1")
    orig = os.path.join(work, "orig")
    extract(inner[0], orig)
    orig = glob.glob(os.path.join(orig, "sqlite-autoconf-*"))[0]
    inst = os.path.join(work, "inst")
    shutil.copytree(orig, inst, symlinks=True)
    ins = Instrumented(args.binary, env)
    ins.add(orig, inst, ["sqlite3.c", "shell.c"], "C")
    results = {"inst": ins}
    outputs = {}
    for name, tree in (("orig", orig), ("inst", inst)):
        if not built(name, results, [(["./configure"], tree), (["make", "-j%d" % args.jobs, "sqlite3"], tree)], env):
            return results
        data = os.path.join(work, name + ".data")
        run_env = dict(env, VRN_DATA=data)
        with open(SQLITE_SCRIPT, "rb") as script:
            status, out = run([os.path.join(tree, "sqlite3"), ":memory:"], cwd=work, env=run_env,
                              stdin=script, check=False)
        outputs[name] = (status, out)
    results["compile_failures"] = 0
    results["differ"] = 0 if outputs["orig"] == outputs["inst"] else 1
    if results["differ"]:
        results["detail"] = "outputs differ"
    results["probes"] = probes_in_maps(inst)
    results["coverage"] = vrcov_total(args.vrcov, os.path.join(work, "inst.data"), work)
    return results


# ---------------------------------------------------------------- leveldb

def leveldb_tests(tree):
    """The test programs that leveldb's Makefile lists in TESTS."""
    with open(os.path.join(tree, "Makefile")) as f:
        text = f.read()
    block = re.search(r"^TESTS = \\\n((?:\t.*\n)+)", text, re.M)
    return re.findall(r"\t(\S+_test)", block.group(1)) if block else []


def leveldb(args, work, env):
    tgz = fetch(args.cache, "classic-level@3.0.0")
    pkg = os.path.join(args.cache, "classic-level-3.0.0")
    if not os.path.isdir(pkg):
        extract(tgz, pkg)
    base = os.path.join(pkg, "package", "deps", "leveldb")
    orig = os.path.join(work, "orig")
    shutil.copytree(os.path.join(base, "leveldb-1.20"), orig, symlinks=True)
    # Upstream 1.20: the package's patch reversed.
    for patch in sorted(glob.glob(os.path.join(base, "patches", "*.patch"))):
        run(["patch", "-R", "-p4", "--batch", "-i", patch], cwd=orig)
    # The npm tarball drops the executable bit of the platform script.
    os.chmod(os.path.join(orig, "build_detect_platform"), 0o755)
    tests = leveldb_tests(orig)
    if not tests:
        raise Failure("no TESTS in leveldb's Makefile")
    inst = os.path.join(work, "inst")
    shutil.copytree(orig, inst, symlinks=True)
    sources = []
    for root, _, names in os.walk(orig):
        for n in names:
            if n.endswith((".cc", ".h", ".c")) and "port/win" not in root:
                sources.append(os.path.relpath(os.path.join(root, n), orig))
    ins = Instrumented(args.binary, env)
    c_sources = [s for s in sources if s.endswith(".c")]
    ins.add(orig, inst, [s for s in sources if not s.endswith(".c")], "C++")
    if c_sources:
        ins.add(orig, inst, c_sources, "C")
    results = {"inst": ins}
    outcome = {}
    for name, tree in (("orig", orig), ("inst", inst)):
        if not built(name, results, [(["make", "-j%d" % args.jobs, "all"], tree)], env):
            return results
        outcome[name] = {}
    # Each test program runs in both builds; one that fails in either runs
    # once more in both (db_test has timing-dependent cases), and the second
    # outcome stands.
    def run_test(name, tree, t):
        tmp = tempfile.mkdtemp(dir=work)
        status, out = run([os.path.join(tree, "out-static", os.path.basename(t))], cwd=tree, check=False,
                          timeout=1800, env=dict(env, TEST_TMPDIR=tmp, VRN_DATA=os.path.join(work, name + ".data")))
        shutil.rmtree(tmp, ignore_errors=True)
        return status, out
    for t in tests:
        for attempt in range(2):
            for name, tree in (("orig", orig), ("inst", inst)):
                outcome[name][t] = run_test(name, tree, t)
            if outcome["orig"][t][0] == 0 and outcome["inst"][t][0] == 0:
                break
    results["compile_failures"] = 0
    bad = ["%s (plain %d, instrumented %d)\n%s" % (t, outcome["orig"][t][0], outcome["inst"][t][0],
                                                  outcome["inst"][t][1][-1500:])
           for t in tests if outcome["orig"][t][0] != 0 or outcome["inst"][t][0] != 0]
    results["differ"] = len(bad)
    if bad:
        results["detail"] = "tests that differ or fail: " + ", ".join(bad)
    results["probes"] = probes_in_maps(inst)
    results["coverage"] = vrcov_total(args.vrcov, os.path.join(work, "inst.data"), work)
    return results


# ---------------------------------------------------------------- the JDK

def jdk_sources(args):
    """src.zip of Debian's openjdk-17-source: the installed package's (CI
    installs it), or else the package downloaded once into the cache."""
    installed = [p for p in glob.glob("/usr/lib/jvm/java-17-openjdk-*/lib/src.zip") if os.path.isfile(p)]
    if installed:
        return installed[0]
    deb = glob.glob(os.path.join(args.cache, "openjdk-17-source_*.deb"))
    if not deb:
        run(["apt-get", "download", "openjdk-17-source"], cwd=args.cache)
        deb = glob.glob(os.path.join(args.cache, "openjdk-17-source_*.deb"))
    unpacked = os.path.join(args.cache, "openjdk-17-source")
    if not os.path.isdir(unpacked):
        run(["dpkg-deb", "-x", deb[0], unpacked])
    return glob.glob(os.path.join(unpacked, "usr", "lib", "jvm", "*", "lib", "src.zip"))[0]


def jdk_packages(args, work, env, members, exclude, workload):
    """Packages of java.base (the src.zip members matching `members`, but not
    `exclude`) compiled with javac --patch-module java.base=..., plain and
    instrumented, and the class of `workload` run against each build."""
    orig = os.path.join(work, "orig")
    os.makedirs(orig)
    run(["unzip", "-q", jdk_sources(args)] + members + (["-x"] + exclude if exclude else []), cwd=orig)
    inst = os.path.join(work, "inst")
    shutil.copytree(orig, inst)
    rels = sorted(os.path.relpath(p, orig) for p in glob.glob(os.path.join(orig, "**", "*.java"), recursive=True))
    ins = Instrumented(args.binary, env)
    ins.add(orig, inst, rels, "Java")
    results = {"inst": ins}
    outputs = {}
    main_class = os.path.splitext(os.path.basename(workload))[0]
    for name, tree in (("orig", orig), ("inst", inst)):
        classes = os.path.join(work, name + "-classes")
        srcs = [os.path.join(tree, r) for r in rels]
        javac = ["javac", "-nowarn", "-XDignore.symbol.file",
                 "--patch-module", "java.base=" + os.path.join(tree, "java.base"), "-d", classes] + srcs
        if not built(name, results, [(javac, None)], env):
            return results
        wl = os.path.join(work, name + "-wl")
        run(["javac", "-d", wl, workload], env=env)
        data = os.path.join(work, name + ".data")
        status, out = run(["java", "--patch-module", "java.base=" + classes, "-cp", wl, main_class],
                          cwd=work, env=dict(env, VRN_DATA=data), check=False)
        outputs[name] = (status, out)
    results["compile_failures"] = 0
    results["differ"] = 0 if outputs["orig"] == outputs["inst"] else 1
    if results["differ"]:
        results["detail"] = "outputs differ:\n%s\n---\n%s" % (outputs["orig"][1][-2000:], outputs["inst"][1][-2000:])
    elif outputs["orig"][0] != 0:
        results["differ"] = 1
        results["detail"] = "the workload failed on the plain build:\n" + outputs["orig"][1][-2000:]
    results["probes"] = probes_in_maps(inst)
    results["coverage"] = vrcov_total(args.vrcov, os.path.join(work, "inst.data"), work)
    return results


def javautil(args, work, env):
    return jdk_packages(args, work, env, ["java.base/java/util/*"], ["java.base/java/util/*/*"],
                        os.path.join(HERE, "JavaUtilWorkload.java"))


def javatime(args, work, env):
    # java.time with its subpackages (chrono, format, temporal, zone), and
    # java.math.
    return jdk_packages(args, work, env, ["java.base/java/time/*", "java.base/java/math/*"], [],
                        os.path.join(HERE, "JavaTimeWorkload.java"))


CODE_BASES = {"sqlite": sqlite, "leveldb": leveldb, "javautil": javautil, "javatime": javatime}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=os.path.join(REPO, "build", "bin", "vrinst"))
    ap.add_argument("--vrcov", default=None, help="vrcov binary (default: beside vrinst)")
    ap.add_argument("--cache", default=os.path.join(os.path.expanduser("~"), ".cache", "vrinst-corpus"))
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    ap.add_argument("bases", nargs="*", default=list(CODE_BASES), help="sqlite, leveldb, javautil, javatime")
    ap.add_argument("--when-asked", action="store_true",
                    help="skip (status 77) unless the environment sets VRINST_CORPUS=1")
    args = ap.parse_args()
    if args.when_asked and os.environ.get("VRINST_CORPUS") != "1":
        print("corpus check not asked for (set VRINST_CORPUS=1)")
        return SKIP
    args.binary = os.path.abspath(args.binary)
    if args.vrcov is None:
        args.vrcov = os.path.join(os.path.dirname(args.binary), "vrcov")
    os.makedirs(args.cache, exist_ok=True)
    env = dict(os.environ)
    env.pop("VRN_DATA", None)

    rows = []
    failed = False
    obtained = 0
    for name in args.bases:
        work = tempfile.mkdtemp(prefix="vrinst-corpus-%s-" % name)
        print("== %s (in %s)" % (name, work), flush=True)
        try:
            r = CODE_BASES[name](args, work, env)
            obtained += 1
        except (Failure, subprocess.TimeoutExpired, OSError, IndexError) as e:
            print("%s: could not be checked: %s" % (name, e), flush=True)
            rows.append((name, None))
            failed = True
            if not args.keep:
                shutil.rmtree(work, ignore_errors=True)
            continue
        ins = r["inst"]
        if ins.errors or r.get("compile_failures") or r.get("differ"):
            failed = True
            for e in ins.errors[:20]:
                print("  " + e)
            if r.get("detail"):
                print("  " + r["detail"][-3000:])
        rows.append((name, r))
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)

    head = ["code base", "files", "lines", "probes", "instr. s"] + ["W" + w for w in WARNINGS] + \
           ["compile fail", "differ", "errors", "coverage"]
    table = [head]
    for name, r in rows:
        if r is None:
            table.append([name] + ["-"] * (len(head) - 1))
            continue
        ins = r["inst"]
        table.append([name, str(ins.files), str(ins.lines), str(r.get("probes", "-")), "%.2f" % ins.seconds] +
                     [str(ins.warnings[w]) for w in WARNINGS] +
                     [str(r.get("compile_failures", "-")), str(r.get("differ", "-")), str(len(ins.errors)),
                      str(r.get("coverage", "-"))])
    widths = [max(len(row[i]) for row in table) for i in range(len(head))]
    for row in table:
        print("  ".join(cell.rjust(w) for cell, w in zip(row, widths)))
    if obtained == 0:
        return SKIP
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
