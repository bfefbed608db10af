#!/usr/bin/env python3
"""End-to-end checks of the Java coverage kit.

Each program of cases/ (a directory of Java files, package kit.cases) is
built as it is and, instrumented with the kit, with
javac -Xlint:all -Werror, run with its fixed input (both must print the same),
and the counts of the data file are compared with the "expect:" comments of
its source, which give the counts of the probes on their line as derived by
hand (kinds a line does not name, and lines without a comment, must count 0;
"kind=-" says the map reports that probe as not counted, "kind=*" that its
count is not checked; "because: TEXT" after them, the reason the map gives
for every probe of the line that is not counted).
In count mode vrcov's LCOV file must show the same counts.  Then: runs add
up in one data file, several JVMs writing it at once lose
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
EXPECT = re.compile(r"//.*\bexpect:((?:\s+[a-z-]+=(?:\d+|-|\*))+)")
BECAUSE = re.compile(r"\bbecause: (.*\S)")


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
                table[number] = {k: None if v == "-" else v if v == "*" else int(v)
                                 for k, v in (p.split("=") for p in m.group(1).split())}
    return table


def reasons(source):
    """The "because:" texts, by line."""
    with open(source, encoding="utf-8") as f:
        return {number: m.group(1) for number, text in enumerate(f, 1) for m in [BECAUSE.search(text)] if m}


class Program:
    """Some Java files of package kit.cases, one of them with main."""

    def __init__(self, opts, sources, mode):
        self.opts, self.sources, self.mode = opts, sources, mode
        self.name = os.path.basename(os.path.dirname(sources[0]))
        self.work = tempfile.mkdtemp(prefix="vrn-kit-java-")
        self.data = os.path.join(self.work, "cov.data")
        mains = [s for s in sources if "static void main(" in open(s, encoding="utf-8").read()]
        self.main = "kit.cases." + os.path.splitext(os.path.basename(mains[0]))[0]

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
        self.javac(orig, self.sources)
        self.expected_output = subprocess.run(["java", "-cp", orig, self.main], stdout=subprocess.PIPE,
                                              text=True, check=True).stdout
        inst = os.path.join(self.work, "inst")
        argv = [self.opts.binary, "-batch", "-lang", "Java", "-suffix", '""', "-o", inst] + self.sources
        run = subprocess.run(argv, env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        copies = [os.path.join(inst, os.path.basename(s)) for s in self.sources]
        if run.returncode != 0 or "ERROR" in run.stdout or not all(map(os.path.exists, copies)):
            raise AssertionError("vrinst:\n" + run.stdout)
        self.classes = os.path.join(self.work, "classes")
        self.javac(self.classes, copies)
        # Per file: its source, its map, and the map's probes.
        self.files = [(source, copy + ".vrnmap") + read_map(copy + ".vrnmap")
                      for source, copy in zip(self.sources, map(os.path.abspath, copies))]

    def run(self, copies=1):
        """Runs the copy in `copies` JVMs at once; each must print what the original prints."""
        procs = [self.java(self.classes) for _ in range(copies)]
        for p in procs:
            out, err = p.communicate(timeout=120)
            if p.returncode != 0 or out != self.expected_output:
                raise AssertionError("the copy printed %r (status %d, %s), not %r"
                                     % (out, p.returncode, err, self.expected_output))
            self.stderr = err

    def check_counts(self, times):
        """The data file holds `times` runs' worth of the expected counts, one record per file."""
        records = read_data(self.data)
        assert sorted(records) == sorted(f[1] for f in self.files), sorted(records)
        problems = []
        for source, map_path, counted, uncounted in self.files:
            problems += ["%s: %s" % (os.path.basename(source), p) for p in
                         self.file_problems(source, records[map_path], counted, uncounted, times)]
        if problems:
            raise AssertionError("%s mode, %d run(s):\n  %s" % (self.mode, times, "\n  ".join(problems)))

    def file_problems(self, source, counts, counted, uncounted, times):
        expected = expectations(source)
        got = {}
        for counter, line, kind in counted:
            got.setdefault(line, {}).setdefault(kind, 0)
            got[line][kind] += counts[counter]
        problems = []
        because = reasons(source)
        for line, kind, reason in uncounted:
            if line in because and reason != because[line]:
                problems.append("line %d: %s not counted because %r, expected %r" % (line, kind, reason, because[line]))
            allowed = ("constant" in reason or (self.mode == "flag" and "pattern" in reason)
                       or expected.get(line, {}).get(kind, 0) is None)
            if not allowed:
                problems.append("line %d: %s not counted (%s)" % (line, kind, reason))
        for line, kinds in expected.items():
            for kind, n in kinds.items():
                if n is None and (line, kind) not in {(u[0], u[1]) for u in uncounted}:
                    problems.append("line %d: %s counted, expected it not to be" % (line, kind))
        skipped = {(line, kind.split("-")[0]) for line, kind, _ in uncounted}
        for line in sorted(set(got) | set(expected)):
            want = expected.get(line, {})
            for kind in sorted(set(want) | set(got.get(line, {}))):
                if (line, kind.split("-")[0]) in skipped or want.get(kind) == "*":
                    continue
                n = (want.get(kind) or 0) * times
                if self.mode == "flag":
                    n = min(n, times)
                have = got.get(line, {}).get(kind)
                if have != n:
                    problems.append("line %d: %s counted %s, expected %d" % (line, kind, have, n))
        return problems


DECISION_KINDS = ("if-", "while-", "do-", "for-", "foreach", "case", "default", "catch", "synchronized")


def check_lcov(opts, program):
    """vrcov's LCOV file gives each function's entries (FNDA at its FN line)
    and, summed over a line's branches (BRDA), the decision outcomes that the
    source's comments expect there."""
    lcov = os.path.join(program.work, "cov.info")
    run = subprocess.run([opts.vrcov, "--quiet", "--lcov", lcov, program.data],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    assert run.returncode == 0, "vrcov: " + run.stdout
    files = {}
    with open(lcov) as f:
        for row in f.read().splitlines():
            tag, _, value = row.partition(":")
            if tag == "SF":
                fn_line, entries, branches = {}, {}, {}
                files[value] = (entries, branches)
            elif tag == "FN":
                line, name = value.split(",", 1)
                fn_line[name] = int(line)
            elif tag == "FNDA":
                count, name = value.split(",", 1)
                entries[fn_line[name]] = entries.get(fn_line[name], 0) + int(count)
            elif tag == "BRDA":
                line, _, _, count = value.split(",")
                branches[int(line)] = branches.get(int(line), 0) + (0 if count == "-" else int(count))
    assert sorted(files) == sorted(program.sources), sorted(files)
    problems = []
    for source in program.sources:
        entries, branches = files[source]
        expected = expectations(source)
        for line in sorted(set(expected) | set(entries) | set(branches)):
            want = expected.get(line, {})
            # (vrcov tells whether a function whose entry is not counted was
            # entered by its other paths.)
            entry = want.get("entry", 0)
            if entry not in (None, "*") and entries.get(line, 0) != entry:
                problems.append("%s:%d: FNDA %s, expected %d entries"
                                % (os.path.basename(source), line, entries.get(line), entry))
            if "*" in want.values():
                continue
            outcomes = sum(n or 0 for k, n in want.items() if k.startswith(DECISION_KINDS))
            if branches.get(line, 0) != outcomes:
                problems.append("%s:%d: BRDA total %s, expected %d"
                                % (os.path.basename(source), line, branches.get(line), outcomes))
    if problems:
        raise AssertionError("vrcov's LCOV file:\n  " + "\n  ".join(problems))


def check_program(opts, sources):
    failures = []
    for mode in ("count", "atomic", "flag"):
        program = Program(opts, sources, mode)
        try:
            program.build()
            program.run()
            program.check_counts(1)
            if any("early-" in open(s, encoding="utf-8").read() for s in sources):
                # What was written early (the program copies it to
                # early-<pid>.data) is part of the final counts.
                early = glob.glob(os.path.join(program.work, "early-*.data"))
                assert len(early) == 1, "written early: %s" % early
                final = read_data(program.data)
                for map_path, counts in read_data(early[0]).items():
                    assert any(counts) and all(a <= b for a, b in zip(counts, final[map_path])), (counts, final)
            if mode == "count":
                if opts.vrcov:
                    check_lcov(opts, program)
                # Runs add up; JVMs writing at once lose nothing.
                program.run()
                program.check_counts(2)
                program.run(copies=4)
                program.check_counts(6)
                # A data file whose last record is cut short (by a writer of
                # another kind killed mid-write) is set aside, not added to.
                with open(program.data) as f:
                    text = f.read()
                # (The early-save program copies the data file while it is
                # replaced: its path must never go missing meanwhile.)
                cut = text[:text.rindex("end\t")]
                with open(program.data, "w") as f:
                    f.write(cut)
                program.run()
                program.check_counts(1)
                moved = glob.glob(program.data + ".corrupt.*")
                assert len(moved) == 1 and "is not a coverage data file" in program.stderr, (moved, program.stderr)
                with open(moved[0]) as f:
                    assert f.read() == cut, "the file set aside is not the one that was there"
                assert not glob.glob(program.data + ".tmp.*"), "temporary file left behind"
        except (AssertionError, subprocess.SubprocessError) as e:
            failures.append("%s (%s mode): %s" % (program.name, mode, e))
        finally:
            if not opts.keep:
                shutil.rmtree(program.work, ignore_errors=True)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--util", default=os.path.join(REPO, "util"))
    parser.add_argument("--vrcov", help="the report tool, to check its LCOV file too")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("cases", nargs="*", help="program directories (default: all of cases/)")
    opts = parser.parse_args()
    if not (shutil.which("javac") and shutil.which("java")):
        print("no JDK: skipped")
        return 77
    programs = opts.cases or sorted(glob.glob(os.path.join(HERE, "cases", "*")))
    failures = []
    for program in programs:
        failures += check_program(opts, sorted(glob.glob(os.path.join(os.path.abspath(program), "*.java"))))
    for f in failures:
        print("FAIL " + f)
    passed = 3 * len(programs) - len(failures)
    print("%d passed, %d failed" % (passed, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
