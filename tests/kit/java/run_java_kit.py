#!/usr/bin/env python3
"""End-to-end checks of the Java coverage kit.

Each program of cases/ is built as it is and, instrumented with the kit, with
javac -Xlint:all -Werror, run with its fixed input (both must print the same),
and the counts of the data file are compared with the "expect:" comments of
its source, which give the counts of the probes on their line as derived by
hand (kinds a line does not name, and lines without a comment, must count 0).
Then: runs add up in one data file, several JVMs writing it at once lose
nothing, and a corrupt data file is set aside and started afresh.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
EXPECT = re.compile(r"//.*\bexpect:((?:\s+[a-z-]+=\d+)+)")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)), text)


def read_map(path):
    """Counted probes as (counter, line, kind), and uncounted ones as (line, kind, reason)."""
    counted, uncounted = [], []
    with open(path, encoding="utf-8") as f:
        for row in f.read().split("\n"):
            fields = row.split("\t")
            if fields[0] == "probe":
                counter, line, kind = int(fields[1]), int(fields[4]), fields[5]
                if counter < 0:
                    uncounted.append((line, kind, unescape(fields[6])))
                else:
                    counted.append((counter, line, kind))
    return counted, uncounted


def read_data(path):
    """The records of a data file: {map path: [counts]}; checks each record's sum."""
    records = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    assert lines[0] == "vrcov-data\t1", lines[0]
    i = 1
    while i < len(lines) and lines[i]:
        head = lines[i].split("\t")
        assert head[0] == "record" and len(head) == 5, lines[i]
        n, counts = int(head[3]), []
        i += 1
        while not lines[i].startswith("end\t"):
            counts += [int(x) for x in lines[i].split(" ")]
            i += 1
        assert len(counts) == n, "record of %s: %d counts, not %d" % (head[4], len(counts), n)
        check = sum((k + 1) * c for k, c in enumerate(counts)) % 2 ** 64
        assert int(lines[i][4:]) == check, "record of %s: bad check" % head[4]
        records[unescape(head[4])] = counts
        i += 1
    return records


def expectations(source):
    table = {}
    with open(source, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            m = EXPECT.search(text)
            if m:
                table[number] = {k: int(v) for k, v in (p.split("=") for p in m.group(1).split())}
    return table


class Case:
    def __init__(self, opts, source, mode):
        self.opts, self.source, self.mode = opts, source, mode
        self.work = tempfile.mkdtemp(prefix="vrn-kit-java-")
        self.data = os.path.join(self.work, "cov.data")
        self.main = "kit.cases." + os.path.splitext(os.path.basename(source))[0]

    def env(self):
        env = dict(os.environ, VRN_MODE=self.mode, VRN_DATA=self.data)
        env["VRN_UTIL"] = self.opts.util
        env.pop("VRN_MAP_DIR", None)
        return env

    def javac(self, out, files):
        run = subprocess.run(["javac", "-Xlint:all", "-Werror", "-d", out] + files,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            raise AssertionError("javac:\n" + run.stdout)

    def java(self, classes):
        return subprocess.Popen(["java", "-cp", classes, self.main], env=self.env(), cwd=self.work,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def build(self):
        orig = os.path.join(self.work, "orig")
        self.javac(orig, [self.source])
        self.expected_output = subprocess.run(["java", "-cp", orig, self.main], stdout=subprocess.PIPE,
                                              text=True, check=True).stdout
        inst = os.path.join(self.work, "inst")
        argv = [self.opts.binary, "-batch", "-lang", "Java", "-suffix", '""', "-o", inst, self.source]
        run = subprocess.run(argv, env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        copy = os.path.join(inst, os.path.basename(self.source))
        if run.returncode != 0 or "ERROR" in run.stdout or not os.path.exists(copy):
            raise AssertionError("vrinst:\n" + run.stdout)
        self.classes = os.path.join(self.work, "classes")
        self.javac(self.classes, [copy])
        maps = glob.glob(os.path.join(inst, "*.vrnmap"))
        assert len(maps) == 1, maps
        self.map = os.path.abspath(maps[0])
        self.counted, self.uncounted = read_map(self.map)

    def run(self, copies=1):
        """Runs the copy in `copies` JVMs at once; each must print what the original prints."""
        procs = [self.java(self.classes) for _ in range(copies)]
        for p in procs:
            out, err = p.communicate(timeout=120)
            if p.returncode != 0 or out != self.expected_output:
                raise AssertionError("the copy printed %r (status %d, %s), not %r"
                                     % (out, p.returncode, err, self.expected_output))
            self.stderr = err

    def counts(self):
        records = read_data(self.data)
        assert list(records) == [self.map], list(records)
        return records[self.map]

    def check_counts(self, times):
        """The data file holds `times` runs' worth of the expected counts."""
        counts = self.counts()
        expected = expectations(self.source)
        got = {}
        for counter, line, kind in self.counted:
            got.setdefault(line, {}).setdefault(kind, 0)
            got[line][kind] += counts[counter]
        problems = []
        for line, kind, reason in self.uncounted:
            allowed = "constant" in reason or (self.mode == "flag" and "pattern" in reason)
            if not allowed:
                problems.append("line %d: %s not counted (%s)" % (line, kind, reason))
        skipped = {(line, kind.split("-")[0]) for line, kind, _ in self.uncounted}
        for line in sorted(set(got) | set(expected)):
            want = expected.get(line, {})
            for kind in sorted(set(want) | set(got.get(line, {}))):
                if (line, kind.split("-")[0]) in skipped:
                    continue
                n = want.get(kind, 0) * times
                if self.mode == "flag":
                    n = min(n, times)
                have = got.get(line, {}).get(kind)
                if have != n:
                    problems.append("line %d: %s counted %s, expected %d" % (line, kind, have, n))
        if problems:
            raise AssertionError("%s, %s mode, %d run(s):\n  %s" % (os.path.basename(self.source), self.mode,
                                                                  times, "\n  ".join(problems)))


def check_case(opts, source):
    failures = []
    for mode in ("count", "atomic", "flag"):
        case = Case(opts, source, mode)
        try:
            case.build()
            case.run()
            case.check_counts(1)
            if mode == "count":
                # Runs add up; JVMs writing at once lose nothing.
                case.run()
                case.check_counts(2)
                case.run(copies=4)
                case.check_counts(6)
                # A data file whose record of this file is cut short (by a
                # writer of another kind killed mid-write) is set aside, not
                # added to.
                with open(case.data) as f:
                    text = f.read()
                with open(case.data, "w") as f:
                    f.write(text[:text.rindex("end\t")])
                case.run()
                case.check_counts(1)
                moved = glob.glob(case.data + ".corrupt.*")
                assert len(moved) == 1 and "could not be read" in case.stderr, (moved, case.stderr)
                assert not glob.glob(case.data + ".tmp.*"), "temporary file left behind"
        except (AssertionError, subprocess.SubprocessError) as e:
            failures.append("%s (%s mode): %s" % (os.path.basename(source), mode, e))
        finally:
            if not opts.keep:
                shutil.rmtree(case.work, ignore_errors=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--util", default=os.path.join(REPO, "util"))
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("cases", nargs="*")
    opts = parser.parse_args()
    if not (shutil.which("javac") and shutil.which("java")):
        print("no JDK: skipped")
        return 77
    sources = opts.cases or sorted(glob.glob(os.path.join(HERE, "cases", "*.java")))
    failures = []
    for source in sources:
        failures += check_case(opts, source)
    for f in failures:
        print("FAIL " + f)
    passed = 3 * len(sources) - len(failures)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
