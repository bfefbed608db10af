#!/usr/bin/env python3
"""vrcov end to end: hand-made maps and data files, the reports checked
against figures derived by hand from the fixture below.

Run one group:  test_vrcov.py --vrcov build/bin/vrcov --vrinst build/bin/vrinst Text
Exit status 77 (CTest's skip) when a group needs genhtml or chromium and the
machine lacks it."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

VRCOV = None
VRINST = None

# The original source of the fixture; the map below describes it.
SOURCE = """\
int helper(int x) {
  if (x > 0)
    return 1;
  return 0;
}

int main(void) {
  int i = 0;
  while (i < 3)
    i++;
  switch (i) {
  case 1: case 2: return 1;
  case 3: break;
  }
  return helper(i);
}
void unused(void) { }
""".splitlines()

FUNCTIONS = [(1, "helper"), (7, "main"), (17, "unused")]
# counter, function, decision, line, kind, text
PROBES = [
    (0, 0, 0, 1, "entry", ""),
    (1, 0, 1, 2, "if-true", "x > 0"),
    (2, 0, 1, 2, "if-false", "x > 0"),
    (3, 0, 0, 3, "return", ""),
    (4, 0, 0, 4, "return", ""),
    (5, 1, 0, 7, "entry", ""),
    (6, 1, 2, 9, "while-true", "i < 3"),
    (7, 1, 2, 9, "while-false", "i < 3"),
    (8, 1, 3, 12, "case", "1, 2"),
    (9, 1, 3, 13, "case", "3"),
    (10, 1, 3, 14, "default-implicit", ""),
    (11, 1, 0, 12, "return", ""),
    (12, 1, 0, 15, "return", ""),
    (-1, 1, 0, 8, "if-true", "not counted: a declaration"),
    (13, 2, 0, 17, "entry", ""),
]
# One run: helper(3) once; the loop runs three times; switch on 3.
RUN = [1, 1, 0, 1, 0, 1, 3, 1, 0, 1, 0, 0, 1, 0]
# A second run: helper(-1) only.
RUN2 = [1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0]
SOURCE_TEXT = "\n".join(SOURCE) + "\n"


def da_by_line(lcov):
    return {int(line): int(count) for line, count in re.findall(r"^DA:(\d+),(\d+)$", lcov, re.M)}


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\n", "\\n").replace("\r", "\\r"))


def checksums(data):
    return "%08x%08x" % (zlib.crc32(data), zlib.adler32(data))


def map_text(source, identity=None, mode="count", functions=FUNCTIONS,
             probes=PROBES, counters=14, language="C", content=SOURCE_TEXT, encoding="utf-8", extra=()):
    """The map of `source` whose text was `content` when instrumented (None:
    unknown); `identity` None gives the one its records give when the map is
    written in `encoding`."""
    digest = "-" if content is None else checksums(content.encode("utf-8", "surrogateescape"))
    records = []
    for index, (line, name) in enumerate(functions):
        records.append("function\t%d\t%d\t%s" % (index, line, escape(name)))
    for probe in probes:
        records.append("probe\t%d\t%d\t%d\t%d\t%s\t%s" % (probe[:5] + (escape(probe[5]),)))
    records.extend(extra)
    body = "".join(line + "\n" for line in records)
    if identity is None:
        seed = "%s\n%s\n%s\n%s\n" % (digest, language, mode, escape(source).rsplit("/", 1)[-1]) + body
        identity = checksums(seed.encode(encoding))
    lines = ["vrcov-map\t2", "identity\t" + identity, "key\tk_a",
             "source\t" + escape(source), "digest\t" + digest, "copy\t" + escape(source + ".inst"),
             "date\t12/18/26-10:00:00", "language\t" + language,
             "mode\t" + mode, "counters\t%d" % counters]
    return "\n".join(lines) + "\n" + body + "end\t%d\t%d\n" % (len(functions), len(probes))


def identity_of(map_text):
    return map_text.split("\n")[1].split("\t")[1]


# The fixture map's identity (the identity leaves the directory out).
IDENTITY = identity_of(map_text("/any/a.c"))
MODE_IDENTITY = {mode: identity_of(map_text("/any/a.c", mode=mode)) for mode in ("count", "atomic", "flag")}


def record_text(identity, mode, map_path, counts, check=None, announced=None):
    if check is None:
        check = sum((i + 1) * c for i, c in enumerate(counts)) % 2**64
    if announced is None:
        announced = len(counts)
    lines = ["record\t%s\t%s\t%d\t%s" % (identity, mode, announced, escape(map_path))]
    for start in range(0, len(counts), 16):
        lines.append(" ".join(str(c) for c in counts[start:start + 16]))
    lines.append("end\t%d" % check)
    return "\n".join(lines) + "\n"


class Fixture:
    """A temporary directory with a.c, its map and data files."""

    def __init__(self, test, source_lines=SOURCE):
        self.dir = tempfile.mkdtemp(prefix="vrcov-test-")
        test.addCleanup(shutil.rmtree, self.dir, True)
        self.source = self.path("a.c")
        self.write("a.c", "\n".join(source_lines) + "\n")
        self.map = self.path("a.c.inst.vrnmap")
        self.identity = identity_of(self.write_map(map_text(self.source, content="\n".join(source_lines) + "\n")))

    def write_map(self, text):
        self.write("a.c.inst.vrnmap", text)
        return text

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, text):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)

    def data(self, name="run.data", records=None):
        if records is None:
            records = [record_text(self.identity, "count", self.map, RUN)]
        return self.write(name, "vrcov-data\t1\n" + "".join(records))


def read_file(path):
    with open(path) as f:
        return f.read()


def vrcov(*args, cwd=None):
    # The timeout only turns a hang into a failure; no run comes near it.
    return subprocess.run([VRCOV] + [str(a) for a in args], cwd=cwd, timeout=300,
                          capture_output=True, text=True, errors="replace")


def section(stdout, title):
    """The lines after the line starting with `title`, up to an empty line."""
    lines = stdout.splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith(title))
    out = []
    for line in lines[start + 1:]:
        if not line:
            break
        out.append(line)
    return lines[start], out


def columns(stdout, name):
    """The blank-separated cells of the summary row named `name`."""
    for line in stdout.splitlines():
        if line.strip().startswith(name + " ") or line.strip() == name:
            rest = line.strip()[len(name):].split()
            return rest
    raise AssertionError("no row %r in:\n%s" % (name, stdout))


EXPECTED_UNCOVERED = [
    "a.c:2: if false: x > 0",
    "a.c:4: return not executed",
    "a.c:12: case 1, 2",
    "a.c:12: return not executed",
    "a.c:14: default (implicit)",
    "a.c:17: function not entered: unused",
]


class Text(unittest.TestCase):
    def test_summary_uncovered_and_not_counted(self):
        fx = Fixture(self)
        result = vrcov("--root", fx.dir, fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        out = result.stdout
        self.assertIn("probe mode count", out.splitlines()[0])
        # helper: entry, if true, return 3 of 5; main: entry, both while
        # outcomes, case 3, return 15 of 8; unused 0 of 1.
        self.assertEqual(columns(out, "a.c"), ["2/3", "8/14", "57.1%", "0"])
        self.assertEqual(columns(out, "helper"), ["entered", "3/5", "60.0%"])
        self.assertEqual(columns(out, "main"), ["entered", "5/8", "62.5%"])
        self.assertEqual(columns(out, "unused"), ["not", "entered", "0/1", "0.0%"])
        self.assertEqual(columns(out, "TOTAL"), ["2/3", "8/14", "57.1%", "0"])
        head, items = section(out, "Uncovered paths:")
        self.assertEqual(head, "Uncovered paths: 6")
        self.assertEqual(items, EXPECTED_UNCOVERED)
        head, items = section(out, "Not counted:")
        self.assertEqual(items, ["a.c:8: if true: not counted: a declaration"])

    def test_overloads_are_told_apart_by_their_line(self):
        fx = Fixture(self)
        content = "\n".join(SOURCE) + "\n"
        fx.identity = identity_of(fx.write_map(map_text(
            fx.source, content=content, functions=[(1, "f"), (7, "f"), (17, "unused")])))
        result = vrcov("--root", fx.dir, fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(columns(result.stdout, "f (line 1)"), ["entered", "3/5", "60.0%"])
        self.assertEqual(columns(result.stdout, "f (line 7)"), ["entered", "5/8", "62.5%"])
        self.assertEqual(columns(result.stdout, "unused"), ["not", "entered", "0/1", "0.0%"])

    def test_absolute_paths_without_root_and_relative_with_it(self):
        fx = Fixture(self)
        data = fx.data()
        parent, base = os.path.split(fx.dir)
        for root, shown in [(None, fx.source), (fx.dir, "a.c"), (fx.dir + "/", "a.c"),
                            (parent, base + "/a.c"), (fx.path("sub"), "../a.c")]:
            with self.subTest(root=root):
                args = ([] if root is None else ["--root", root]) + [data]
                result = vrcov(*args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(shown + ":2: if false: x > 0\n", result.stdout)
                self.assertEqual(columns(result.stdout, shown)[:2], ["2/3", "8/14"])

    def test_several_data_files_are_added(self):
        fx = Fixture(self)
        first = fx.data("one.data")
        second = fx.data("two.data", [record_text(IDENTITY, "count", fx.map, RUN2)])
        result = vrcov("--root", fx.dir, first, second)
        self.assertEqual(result.returncode, 0, result.stderr)
        # helper is now fully covered (5/5); main unchanged.
        self.assertEqual(columns(result.stdout, "helper"), ["entered", "5/5", "100.0%"])
        self.assertEqual(columns(result.stdout, "TOTAL"), ["2/3", "10/14", "71.4%", "0"])
        self.assertNotIn("a.c:2:", result.stdout)
        self.assertNotIn("a.c:4:", result.stdout)
        # The same file named twice is read once.
        result = vrcov("--root", fx.dir, first, fx.path("./one.data"))
        self.assertEqual(columns(result.stdout, "TOTAL"), ["2/3", "8/14", "57.1%", "0"])
        self.assertIn("one.data: given more than once, read once", result.stderr)

    def test_exclusion_markers(self):
        lines = list(SOURCE)
        lines[3] += "  // LCOV_EXCL_LINE"
        lines[15] += " /* GCOVR_EXCL_START */"
        lines[16] += " // GCOVR_EXCL_STOP"
        fx = Fixture(self, lines)
        result = vrcov("--root", fx.dir, "--lcov", fx.path("out.info"), fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        # The return of line 4 and the entry of unused (line 17) leave the totals.
        self.assertEqual(columns(result.stdout, "TOTAL"), ["2/2", "8/12", "66.6%", "2"])
        self.assertEqual(columns(result.stdout, "unused"), ["excluded", "0/0", "-"])
        _, items = section(result.stdout, "Uncovered paths:")
        self.assertEqual(items, [l for l in EXPECTED_UNCOVERED if not l.startswith(("a.c:4:", "a.c:17:"))])
        lcov = read_file(fx.path("out.info"))
        self.assertNotIn("DA:4,", lcov)
        self.assertNotIn("unused", lcov)
        self.assertIn("FNF:2\n", lcov)

    def test_decision_only_markers_keep_entries_and_returns(self):
        lines = list(SOURCE)
        lines[1] += "  // LCOV_EXCL_BR_LINE"
        lines[11] += "  // GCOVR_EXCL_BR_LINE"
        fx = Fixture(self, lines)
        result = vrcov("--root", fx.dir, "--lcov", fx.path("out.info"), fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        # Both outcomes of line 2 and the case group of line 12 leave; the
        # return of line 12 stays.
        self.assertEqual(columns(result.stdout, "TOTAL"), ["2/3", "7/11", "63.6%", "3"])
        _, items = section(result.stdout, "Uncovered paths:")
        self.assertEqual(items, [l for l in EXPECTED_UNCOVERED if not l.startswith(("a.c:2:", "a.c:12: case"))])
        lcov = read_file(fx.path("out.info"))
        self.assertNotIn("BRDA:2,", lcov)
        self.assertNotIn("BRDA:12,", lcov)
        self.assertNotIn("DA:2,", lcov)
        self.assertIn("DA:12,0\n", lcov)

    def test_unclosed_region_runs_to_the_end_and_is_reported(self):
        lines = list(SOURCE)
        lines[10] += " // LCOV_EXCL_START"
        fx = Fixture(self, lines)
        result = vrcov("--root", fx.dir, fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("a.c:11: LCOV_EXCL_START without LCOV_EXCL_STOP", result.stderr)
        _, items = section(result.stdout, "Uncovered paths:")
        self.assertEqual(items, EXPECTED_UNCOVERED[:2])

    def test_maps_directory_adds_files_that_never_ran_and_finds_moved_maps(self):
        fx = Fixture(self)
        fx.write("b.c", "\n\nint b(void) { return 0; }\n")
        fx.write("maps/b.c.inst.vrnmap", map_text(fx.path("b.c"), content="\n\nint b(void) { return 0; }\n",
                                                  functions=[(3, "b")], probes=[(0, 0, 0, 3, "entry", "")],
                                                  counters=1))
        os.makedirs(fx.path("maps/deep"))
        shutil.move(fx.map, fx.path("maps/deep/a.c.inst.vrnmap"))
        # The data names the map where it was before the move.
        result = vrcov("--root", fx.dir, "--maps", fx.path("maps"), fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(columns(result.stdout, "a.c")[:2], ["2/3", "8/14"])
        self.assertEqual(columns(result.stdout, "b.c"), ["0/1", "0/1", "0.0%", "0"])
        self.assertIn("b.c:3: function not entered: b\n", result.stdout)
        self.assertEqual(columns(result.stdout, "TOTAL")[:3], ["2/4", "8/15", "53.3%"])

    def test_counts_of_earlier_instrumentations_are_set_aside(self):
        # The map was written again (another text of a.c once, now the
        # fixture's): the records of the earlier text, under its identity,
        # are set aside; a map of an earlier instrumentation kept elsewhere
        # gives way to the one of the source as it is now.
        fx = Fixture(self)
        earlier = map_text(fx.source, content="int main(void) { return 0; }\n")
        old = fx.write("old/a.c.vrnmap", earlier)
        note = "vrcov: set aside %d record%s of counts made by earlier instrumentations of their files"
        cases = [
            ("map written again", [record_text(identity_of(earlier), "count", fx.map, RUN2),
                                   record_text(IDENTITY, "count", fx.map, RUN),
                                   record_text(identity_of(earlier), "count", fx.map, RUN2)], [2, 8], ["2/3", "8/14"]),
            ("no run since", [record_text(identity_of(earlier), "count", fx.map, RUN2)], [2], ["0/3", "0/14"]),
            ("earlier map elsewhere", [record_text(identity_of(earlier), "count", old, RUN2),
                                       record_text(IDENTITY, "count", fx.map, RUN)], [2], ["2/3", "8/14"]),
            # The current build has not run yet: its map, under --maps, is
            # reported without counts.
            ("current build not run", [record_text(identity_of(earlier), "count", old, RUN2)], [2], ["0/3", "0/14"],
             "--maps", fx.dir),
        ]
        for name, records, lines, figures, *options in cases:
            with self.subTest(name):
                data = fx.data(records=records)
                result = vrcov("--root", fx.dir, *options, data)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertIn(note % (len(lines), "" if len(lines) == 1 else "s"), result.stderr)
                self.assertTrue(result.stderr.endswith(
                    "--strict refuses them): " + ", ".join("%s:%d" % (data, n) for n in lines) + "\n"), result.stderr)
                self.assertEqual(columns(result.stdout, "a.c")[:2], figures)

    def test_moved_checkout_is_read_through_path_map(self):
        # The data and the maps name /gone/..., the tree now stands in the
        # fixture's directory: the map and the source are found, the
        # markers of the source apply.
        fx = Fixture(self, [line + (" // LCOV_EXCL_LINE" if n == 17 else "") for n, line in enumerate(SOURCE, 1)])
        fx.write_map(map_text("/gone/tree/a.c", content=read_file(fx.source)))
        data = fx.data(records=[record_text(fx.identity, "count", "/gone/tree/a.c.inst.vrnmap", RUN)])
        result = vrcov("--root", fx.dir, data)
        self.assertEqual(result.returncode, 1)
        self.assertIn("--path-map OLD=NEW", result.stderr)
        result = vrcov("--root", fx.dir, "--path-map", "/gone/tree/=" + fx.dir, data)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        # unused() on line 17 is excluded.
        self.assertEqual(columns(result.stdout, "a.c"), ["2/2", "8/13", "61.5%", "1"])

    def test_source_changed_since_instrumentation(self):
        # An edit that puts a marker on the line of the false outcome of
        # line 2: the marker is not applied, the counts stay where they were
        # counted, the text is not shown.
        fx = Fixture(self)
        edited = SOURCE[:1] + ["  if (x > 0) // LCOV_EXCL_LINE"] + SOURCE[2:]
        fx.write("a.c", "\n".join(edited) + "\n")
        out = fx.path("h")
        result = vrcov("--root", fx.dir, "--html", out, fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(fx.source + ": the source changed since it was instrumented (the map " + fx.map, result.stderr)
        self.assertIn("without its exclusion markers", result.stderr)
        self.assertIn("a.c:2: if false: x > 0", result.stdout)
        self.assertEqual(columns(result.stdout, "a.c")[3], "0")
        self.assertIn("could not be read (it changed since it was instrumented)", read_file(os.path.join(out, "f1-a.c.html")))

    def test_paths_outside_every_function(self):
        # A Java field initialiser's condition (function -1) beside a method.
        fx = Fixture(self)
        java = "class J {\n  static int x = DEBUG ? 1 : 0;\n  void f() { }\n}\n"
        fx.write("J.java", java)
        jmap = fx.write("J.vrnmap", map_text(fx.path("J.java"), content=java, language="Java",
                                             functions=[(3, "J.f")], counters=3,
                                             probes=[(0, -1, 1, 2, "if-true", "DEBUG"),
                                                     (1, -1, 1, 2, "if-false", "DEBUG"), (2, 0, 0, 3, "entry", "")]))
        result = vrcov("--root", fx.dir, "--lcov", fx.path("j.info"),
                       fx.data(records=[record_text(identity_of(read_file(jmap)), "count", jmap, [1, 0, 1])]))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(columns(result.stdout, "J.f"), ["entered", "1/1", "100.0%"])
        self.assertEqual(columns(result.stdout, "(outside functions)"), ["1/2", "50.0%"])
        self.assertEqual(columns(result.stdout, "J.java"), ["1/1", "2/3", "66.6%", "0"])
        self.assertIn("Uncovered paths: 1\nJ.java:2: if false: DEBUG\n", result.stdout)
        self.assertIn("FNF:1\n", read_file(fx.path("j.info")))
        self.assertIn("BRDA:2,1,0,1\nBRDA:2,1,1,0\n", read_file(fx.path("j.info")))

    def test_catch_spelling_names_the_caught_type(self):
        declarations = [("IOException e", "catch IOException"),
                        ("IOException | RuntimeException ex", "catch IOException | RuntimeException"),
                        ("final Exception e", "catch final Exception"),
                        ("const std::exception& e", "catch const std::exception&"),
                        ("std::exception &e", "catch std::exception &"),
                        ("Error *p", "catch Error *"),
                        ("std::exception&", "catch std::exception&"),
                        ("int", "catch int"),
                        ("unsigned long", "catch unsigned long"),
                        ("std::runtime_error", "catch std::runtime_error"),
                        ("...", "catch ...")]
        fx = Fixture(self)
        probes = [(i, -1, 1, i + 1, "catch", text) for i, (text, _) in enumerate(declarations)]
        text = map_text(fx.source, functions=[], probes=probes, counters=len(probes))
        fx.write("a.c.inst.vrnmap", text)
        identity = identity_of(text)
        result = vrcov("--root", fx.dir, fx.data(records=[record_text(identity, "count", fx.map, [0] * len(probes))]))
        self.assertEqual(result.returncode, 0, result.stderr)
        _, items = section(result.stdout, "Uncovered paths:")
        self.assertEqual(items, ["a.c:%d: %s" % (i + 1, spelling) for i, (_, spelling) in enumerate(declarations)])

    def test_data_file_without_records(self):
        fx = Fixture(self)
        result = vrcov(fx.write("none.data", "vrcov-data\t1\n"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("the data files hold no counts", result.stderr)
        self.assertEqual(columns(result.stdout, "TOTAL"), ["0/0", "0/0", "-", "0"])
        self.assertIn("Uncovered paths: none", result.stdout)

    def test_mode_is_named(self):
        fx = Fixture(self)
        fx.write("a.c.inst.vrnmap", map_text(fx.source, mode="flag"))
        result = vrcov(fx.data(records=[record_text(MODE_IDENTITY["flag"], "flag", fx.map,
                                                    [1 if c else 0 for c in RUN])]))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("probe mode flag", result.stdout.splitlines()[0])

    def test_quiet_prints_nothing_but_writes_reports(self):
        fx = Fixture(self)
        result = vrcov("--quiet", "--lcov", fx.path("out.info"), fx.data(), cwd=fx.dir)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertTrue(os.path.exists(fx.path("out.info")))

    def test_fail_under_both_sides(self):
        fx = Fixture(self)
        data = fx.data()
        # The total is 8/14 = 57.14...%.
        for limit, status in [("57", 0), ("57.14", 0), ("57.15", 2), ("100", 2), ("0", 0)]:
            with self.subTest(limit=limit):
                result = vrcov("--fail-under", limit, data)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn("Uncovered paths: 6", result.stdout)
                if status == 2:
                    self.assertIn("below --fail-under " + limit + "%", result.stderr)


EXPECTED_LCOV = """\
TN:
SF:a.c
FN:1,helper
FN:7,main
FN:17,unused
FNDA:1,helper
FNDA:1,main
FNDA:0,unused
FNF:3
FNH:2
BRDA:2,1,0,1
BRDA:2,1,1,0
BRDA:9,2,0,3
BRDA:9,2,1,1
BRDA:12,3,0,0
BRDA:13,3,1,1
BRDA:14,3,2,0
BRF:7
BRH:4
DA:1,1
DA:2,1
DA:3,1
DA:4,0
DA:7,1
DA:9,4
DA:12,0
DA:13,1
DA:14,0
DA:15,1
DA:17,0
LF:11
LH:7
end_of_record
"""


class Lcov(unittest.TestCase):
    def test_tracefile(self):
        fx = Fixture(self)
        out = fx.path("out/cov.info")
        os.makedirs(os.path.dirname(out))
        result = vrcov("--root", fx.dir, "--lcov", out, fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read_file(out), EXPECTED_LCOV)
        self.assertEqual(os.listdir(os.path.dirname(out)), ["cov.info"])

    def test_decision_never_reached_is_dash(self):
        fx = Fixture(self)
        counts = [0] * 14
        counts[5] = 1  # main entered, nothing else
        result = vrcov("--root", fx.dir, "--lcov", fx.path("o.info"),
                       fx.data(records=[record_text(IDENTITY, "count", fx.map, counts)]))
        self.assertEqual(result.returncode, 0, result.stderr)
        lcov = read_file(fx.path("o.info"))
        self.assertIn("BRDA:2,1,0,-\nBRDA:2,1,1,-\n", lcov)
        self.assertIn("BRH:0\n", lcov)

# Statement lines of the fixture, as a kit would give them, with the sums
# worked out by hand over RUN: the parts of each function, sums that keep a
# part no counter gives, cancel it, bind it in a cycle, or come out below 0.
STATEMENT_LINES = [
    "parts\t0\td1:0 d2:1 d3:2 r1:3 r2:4",
    "line\t2\td2 d3", "line\t3\tr1", "line\t4\tr2",
    "parts\t1\td1:5 d2:6 d3:7 d4:never",
    "line\t8\td1", "line\t10\td2",
    "line\t11\tu1", "bind\tu1\td3 -d1 2*d2",      # 1 - 1 + 2 * 3
    "line\t12\tu2", "bind\tu2\tu3", "bind\tu3\tu2",  # never given: not counted
    "line\t13\td4 d3",                            # never + 1
    "line\t14\t-d2",                              # -3: 0
    "line\t16\td9 d1 -d9",                        # d9 cancels: 1
]


class Lines(unittest.TestCase):
    def test_statement_lines_in_every_report(self):
        fx = Fixture(self)
        fx.identity = identity_of(fx.write_map(map_text(fx.source, content="\n".join(SOURCE) + "\n",
                                                        extra=STATEMENT_LINES)))
        result = vrcov("--root", fx.dir, "--lcov", fx.path("o.info"), "--cobertura", fx.path("o.xml"),
                       "--html", fx.path("html"), fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        page = read_file(fx.path("html/f1-a.c.html"))
        # A statement line that ran, one that never did, one not counted.
        self.assertRegex(page, r'<tr class="covered" id="L11">.*?<td class="count">6</td>')
        self.assertRegex(page, r'<tr class="missed" id="L14">.*?<td class="count"[^>]*>0</td>')
        self.assertRegex(page, r'<tr class="covered" id="L16">.*?<td class="count">1</td>')
        self.assertIn("<th>Statement lines</th>", page)
        self.assertIn(">7/9</td>", read_file(fx.path("html/index.html")))
        self.assertEqual(columns(result.stdout, "helper"), ["entered", "3/5", "60.0%", "2/3"])
        self.assertEqual(columns(result.stdout, "main"), ["entered", "5/8", "62.5%", "5/6"])
        self.assertEqual(columns(result.stdout, "TOTAL"), ["2/3", "8/14", "57.1%", "7/9", "0"])
        self.assertIn("Statement lines without a count: 1 ", result.stdout)
        # The statement lines beside those of the probes (the largest count
        # of a line is its count).
        self.assertEqual(da_by_line(read_file(fx.path("o.info"))),
                         {1: 1, 2: 1, 3: 1, 4: 0, 7: 1, 8: 1, 9: 4, 10: 3, 11: 6, 12: 0, 13: 1, 14: 0, 15: 1,
                          16: 1, 17: 0})
        lines = {int(e.get("number")): int(e.get("hits"))
                 for e in ET.parse(fx.path("o.xml")).getroot().find("packages/package/classes/class/lines")}
        self.assertEqual(lines[11], 6)
        self.assertEqual(lines[16], 1)

    def test_bad_line_records_are_refused(self):
        for extra, message in [(["line\t3\td1"], "a line record before every parts record"),
                               (["parts\t0\td1:14"], "bad part 'd1:14' (counters 0..13) in the parts record"),
                               (["parts\t0\td1:0", "line\t3\td1 +q"], "bad term '+q' in the line record"),
                               (["parts\t5\td1:0"], "names function 5, the map has 3")]:
            with self.subTest(extra=extra):
                fx = Fixture(self)
                fx.identity = identity_of(fx.write_map(map_text(fx.source, content="\n".join(SOURCE) + "\n",
                                                                extra=extra)))
                result = vrcov(fx.data())
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(message, result.stderr)


class Genhtml(unittest.TestCase):
    """Needs Debian's lcov."""

    def test_genhtml_renders_without_warning(self):
        fx = Fixture(self)
        info = fx.path("cov.info")
        self.assertEqual(vrcov("--root", fx.dir, "--lcov", info, fx.data()).returncode, 0)
        result = subprocess.run(["genhtml", "--branch-coverage", "--function-coverage", "-o",
                                 fx.path("genhtml"), info], cwd=fx.dir, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("WARNING", (result.stdout + result.stderr).upper())
        # genhtml's own summary of what it read.
        self.assertRegex(result.stdout, r"lines\.+: 63\.6% \(7 of 11 lines\)")
        self.assertRegex(result.stdout, r"functions\.+: 66\.7% \(2 of 3 functions\)")
        self.assertRegex(result.stdout, r"branches\.+: 57\.1% \(4 of 7 branches\)")


# The elements of Cobertura's coverage-04 DTD: the children each may hold
# and the attributes each must carry.
COBERTURA_ELEMENTS = {
    "coverage": ({"sources", "packages"}, {"line-rate", "branch-rate", "lines-covered", "lines-valid",
                                           "branches-covered", "branches-valid", "complexity", "version",
                                           "timestamp"}),
    "sources": ({"source"}, set()),
    "source": (set(), set()),
    "packages": ({"package"}, set()),
    "package": ({"classes"}, {"name", "line-rate", "branch-rate", "complexity"}),
    "classes": ({"class"}, set()),
    "class": ({"methods", "lines"}, {"name", "filename", "line-rate", "branch-rate", "complexity"}),
    "methods": ({"method"}, set()),
    "method": ({"lines"}, {"name", "signature", "line-rate", "branch-rate", "complexity"}),
    "lines": ({"line"}, set()),
    "line": ({"conditions"}, {"number", "hits"}),
    "conditions": ({"condition"}, set()),
    "condition": (set(), {"number", "type", "coverage"}),
}


def check_cobertura_structure(test, element):
    children, required = COBERTURA_ELEMENTS[element.tag]
    test.assertLessEqual(required, set(element.attrib), element.tag)
    for child in element:
        test.assertIn(child.tag, children, "<%s> inside <%s>" % (child.tag, element.tag))
        check_cobertura_structure(test, child)
    if element.tag == "class":
        test.assertEqual([c.tag for c in element], ["methods", "lines"])


class Cobertura(unittest.TestCase):
    def test_xml(self):
        fx = Fixture(self)
        fx.write("src/b.c", "int b(void) {\n  return 0;\n}\n")
        fx.write("maps/b.vrnmap", map_text(fx.path("src/b.c"), content="int b(void) {\n  return 0;\n}\n",
                                           functions=[(1, "b")], probes=[(0, 0, 0, 1, "entry", "")], counters=1))
        out = fx.path("cov.xml")
        env_result = subprocess.run([VRCOV, "--root", fx.dir, "--maps", fx.path("maps"), "--cobertura", out,
                                     fx.data()], capture_output=True, text=True,
                                    env=dict(os.environ, SOURCE_DATE_EPOCH="1700000000"))
        self.assertEqual(env_result.returncode, 0, env_result.stderr)
        text = read_file(out)
        self.assertIn("coverage-04.dtd", text)
        root = ET.fromstring(text)
        self.assertEqual(root.tag, "coverage")
        check_cobertura_structure(self, root)
        # Lines: 7 of 11 in a.c, 0 of 1 in b.c; branches: 4 of 7.
        self.assertEqual({k: root.get(k) for k in ("lines-covered", "lines-valid", "branches-covered",
                                                   "branches-valid", "timestamp")},
                         {"lines-covered": "7", "lines-valid": "12", "branches-covered": "4",
                          "branches-valid": "7", "timestamp": "1700000000"})
        self.assertAlmostEqual(float(root.get("line-rate")), 7 / 12, places=3)
        self.assertAlmostEqual(float(root.get("branch-rate")), 4 / 7, places=3)
        self.assertTrue(root.get("version"))
        self.assertEqual([s.text for s in root.findall("sources/source")], [fx.dir])
        packages = {p.get("name"): p for p in root.findall("packages/package")}
        self.assertEqual(sorted(packages), ["", "src"])
        cls = packages[""].find("classes/class")
        self.assertEqual((cls.get("name"), cls.get("filename")), ("a.c", "a.c"))
        self.assertEqual(packages["src"].find("classes/class").get("filename"), "src/b.c")
        lines = {l.get("number"): l for l in cls.findall("lines/line")}
        self.assertEqual(sorted(lines, key=int), ["1", "2", "3", "4", "7", "9", "12", "13", "14", "15", "17"])
        self.assertEqual((lines["2"].get("hits"), lines["2"].get("branch"), lines["2"].get("condition-coverage")),
                         ("1", "true", "50% (1/2)"))
        self.assertEqual(lines["9"].get("condition-coverage"), "100% (2/2)")
        self.assertEqual(lines["12"].get("condition-coverage"), "0% (0/1)")
        self.assertEqual((lines["15"].get("hits"), lines["15"].get("branch")), ("1", "false"))
        methods = {m.get("name"): m for m in cls.findall("methods/method")}
        self.assertEqual(sorted(methods), ["helper", "main", "unused"])
        self.assertEqual([l.get("number") for l in methods["helper"].findall("lines/line")], ["1", "2", "3", "4"])
        self.assertAlmostEqual(float(methods["helper"].get("line-rate")), 3 / 4, places=3)
        self.assertEqual(float(methods["unused"].get("line-rate")), 0)


    def test_bytes_of_another_encoding_give_well_formed_xml_and_html(self):
        # A Latin-1 source and a name with a Latin-1 byte: the XML must still parse.
        fx = Fixture(self)
        with open(fx.source, "ab") as f:
            f.write(b"/* caf\xe9 */\n")
        with open(fx.map, "wb") as f:
            text = map_text(fx.source, content=SOURCE_TEXT + "/* caf\udce9 */\n", encoding="latin-1",
                            functions=[(1, "h\xe9lper"), (7, "main"), (17, "unused")])
            f.write(text.encode("latin-1"))
        result = vrcov("--root", fx.dir, "--cobertura", fx.path("c.xml"), "--html", fx.path("h"),
                       fx.data(records=[record_text(identity_of(text), "count", fx.map, RUN)]))
        self.assertEqual(result.returncode, 0, result.stderr)
        root = ET.fromstring(read_file(fx.path("c.xml")))
        self.assertIn("h\ufffdlper", [m.get("name") for m in root.iter("method")])
        self.assertIn("/* caf\ufffd */", read_file(fx.path("h/f1-a.c.html")))


class Errors(unittest.TestCase):
    """Every refused input: status 1, a message naming the file, no report."""

    def check_refused(self, fx, data_args, *expected, status=1):
        reports = ["--lcov", fx.path("r/out.info"), "--cobertura", fx.path("r/out.xml"),
                   "--html", fx.path("r/html")]
        shutil.rmtree(fx.path("r"), True)
        os.makedirs(fx.path("r"))
        result = vrcov(*(reports + data_args))
        self.assertEqual(result.returncode, status, result.stdout + result.stderr)
        for text in expected:
            self.assertIn(text, result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(os.listdir(fx.path("r")), [])
        return result

    def test_refused_data_files(self):
        fx = Fixture(self)
        good = record_text(IDENTITY, "count", fx.map, RUN)
        counts_line = good.splitlines()[1]
        cases = [
            ("missing", None, "missing.data: cannot read the data file: No such file or directory"),
            ("empty", "", "empty file, not a vrcov data file"),
            ("not data", "hello\n", "not a vrcov data file"),
            ("version", "vrcov-data\t2\n", "d.data:1: unsupported data file version '2'"),
            ("truncated", "vrcov-data\t1\n" + good[:good.index("end")], "d.data:2: truncated: the record has no end line"),
            ("truncated mid-number", "vrcov-data\t1\n" + good[:good.index(counts_line) + 5], "d.data:2: truncated"),
            ("bad check", "vrcov-data\t1\n" + record_text(IDENTITY, "count", fx.map, RUN, check=1),
             "d.data:4: bad check: 1 does not agree with the counts (65)"),
            ("too few numbers", "vrcov-data\t1\n" + record_text(IDENTITY, "count", fx.map, RUN, announced=15),
             "d.data:2: wrong count of numbers: the record announces 15, 14 follow"),
            ("bad number", "vrcov-data\t1\n" + good.replace(counts_line, counts_line.replace(" ", "  ", 1)),
             "d.data:3: bad count line"),
            ("negative number", "vrcov-data\t1\n" + good.replace(counts_line, "-" + counts_line), "d.data:3: bad count line"),
            ("unknown mode", "vrcov-data\t1\n" + good.replace("\tcount\t", "\tfast\t"), "d.data:2: unknown mode 'fast'"),
            ("fields", "vrcov-data\t1\n" + good.replace("\tcount\t", "\t"), "d.data:2: a record line has 5 fields, this one 4"),
            ("missing map", "vrcov-data\t1\n" + record_text("0000000000000009", "count", fx.path("gone.vrnmap"), RUN),
             "d.data:2: the map " + fx.path("gone.vrnmap") + " does not exist"),
            ("stale identity, --strict", "vrcov-data\t1\n" + record_text("ffffffffffffffff", "count", fx.map, RUN),
             "d.data:2: stale counts: the record's identity is ffffffffffffffff, but the map " + fx.map +
             " has identity " + IDENTITY),
            ("stale mode", "vrcov-data\t1\n" + record_text(IDENTITY, "atomic", fx.map, RUN),
             "d.data:2: stale counts: the record was counted in mode atomic, but the map"),
            ("counters", "vrcov-data\t1\n" + record_text(IDENTITY, "count", fx.map, RUN + [0]),
             "d.data:2: the record has 15 counts, its map"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                path = fx.path("missing.data") if text is None else fx.write("d.data", text)
                # A good file first: what it read must not be reported either.
                before = [] if name == "counters" else [fx.data("ok.data")]
                strict = ["--strict"] if name.endswith("--strict") else []
                self.check_refused(fx, strict + before + [path], message)
        # Two files disagreeing on the size of one identity.
        self.check_refused(fx, [fx.data("ok.data"), fx.path("d.data")], "d.data:2: identity " + IDENTITY +
                           " has 15 counts here but 14 in " + fx.path("ok.data") + ":2")

    def test_only_regular_files_are_read(self):
        # A directory, a FIFO (no writer: opening it would wait) and a device
        # that never ends, as a data file, as the map a record names, and as
        # a source.
        fx = Fixture(self)
        os.makedirs(fx.path("dir"))
        os.mkfifo(fx.path("fifo"))
        kinds = [(fx.path("dir"), "is a directory"), (fx.path("fifo"), "is a FIFO, not a regular file"),
                 ("/dev/zero", "is a device, not a regular file")]
        for path, reason in kinds:
            with self.subTest(data=path):
                self.check_refused(fx, [path], path + ": cannot read the data file: " + reason)
            with self.subTest(map=path):
                data = fx.data(records=[record_text(IDENTITY, "count", path, RUN)])
                self.check_refused(fx, [data], data + ":2: cannot read the map " + path + ": " + reason)
            with self.subTest(source=path):
                text = fx.write_map(map_text(path))
                result = vrcov("--root", "/", "--html", fx.path("h"),
                               fx.data(records=[record_text(identity_of(text), "count", fx.map, RUN)]))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("The source file %s could not be read (%s)" % (path, reason),
                              read_file(fx.path("h/f1-zero.html" if path == "/dev/zero" else "h/f1-" +
                                                os.path.basename(path) + ".html")))
                fx.write("a.c.inst.vrnmap", map_text(fx.source))

    def test_file_larger_than_memory_is_refused_unread(self):
        # A sparse file of twice the machine's memory: reading it could only
        # end in an abort, after a long while.
        fx = Fixture(self)
        big = fx.path("big")
        size = 2 * os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE")
        os.truncate(fx.write("big", ""), size)
        reason = "is too large to be read (%d bytes, more than the memory of the machine)" % size
        self.check_refused(fx, [big], big + ": cannot read the data file: " + reason)
        data = fx.data(records=[record_text(fx.identity, "count", big, RUN)])
        self.check_refused(fx, [data], data + ":2: cannot read the map " + big + ": " + reason)

    def test_map_that_announces_more_counters_than_it_can_hold(self):
        # 135 bytes announcing 2^30 counters: refused before anything is
        # allocated for them.
        fx = Fixture(self)
        fx.write("a.c.inst.vrnmap", map_text(fx.source, functions=[], probes=[], counters=2**30))
        self.check_refused(fx, [fx.data(records=[record_text(IDENTITY, "count", fx.map, [])])],
                           "a.c.inst.vrnmap:10: the map announces 1073741824 counters, but the 8 bytes after its "
                           "header hold at most 0 probe records",
                           "(the map named by " + fx.path("run.data") + ":2)")

    def test_refused_maps(self):
        fx = Fixture(self)
        good = map_text(fx.source)
        cases = [
            ("not a map", "x\n", "a.c.inst.vrnmap: not a vrcov map"),
            ("earlier format", good.replace("vrcov-map\t2", "vrcov-map\t1"),
             "a.c.inst.vrnmap:1: a map of an earlier vrinst (format 1, which holds no digest of the source): "
             "instrument the file again"),
            ("truncated", good[:good.index("end\t")], "a.c.inst.vrnmap:28: truncated: no end record"),
            ("header cut", "\n".join(good.splitlines()[:5]) + "\n", "a.c.inst.vrnmap:5: truncated: the header ends early"),
            ("end count", good.replace("end\t3\t15", "end\t3\t14"), "a.c.inst.vrnmap:29: the end record announces 3 functions and 14 probes"),
            ("unknown mode", good.replace("mode\tcount", "mode\tfast"), "a.c.inst.vrnmap:9: unknown mode 'fast'"),
            ("bad digest", good.replace("digest\t", "digest\tx"), "a.c.inst.vrnmap:5: the source's digest is neither"),
            ("unknown kind", good.replace("while-true", "loop-true"), "a.c.inst.vrnmap:20: unknown kind 'loop-true'"),
            ("bad escape", good.replace("x > 0", "x \\q 0", 1), "a.c.inst.vrnmap:15: bad escape in the probe text"),
            ("counter twice", good.replace("probe\t13\t", "probe\t12\t"),
             "a.c.inst.vrnmap:28: counter 12 already belongs to the probe of line 26"),
            ("counter out of range", good.replace("probe\t13\t", "probe\t14\t"), "a.c.inst.vrnmap:28: counter 14 outside 0..13"),
            ("unknown function", good.replace("probe\t13\t2\t", "probe\t13\t5\t"),
             "a.c.inst.vrnmap:28: probe names function 5, the map has 3"),
            ("after end", good + "probe\t0\t0\t0\t1\tentry\t\n", "a.c.inst.vrnmap:30: text after the end record"),
            # One flipped bit that keeps the map well formed: the count of
            # line 13 would go to line 12, of another case, of the text "1, 2".
            ("a line moved", good.replace("\t13\tcase\t3", "\t12\tcase\t3"),
             "a.c.inst.vrnmap: corrupt: the map's records give the identity "),
            ("a condition changed", good.replace("x > 0", "x > 1", 1), "a.c.inst.vrnmap: corrupt: "),
            ("another digest", good.replace("digest\t" + checksums(SOURCE_TEXT.encode()),
                                            "digest\t" + checksums(b"x")), "a.c.inst.vrnmap: corrupt: "),
            ("another file name", good.replace("/a.c\n", "/b.c\n", 1), "a.c.inst.vrnmap: corrupt: "),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                fx.write("a.c.inst.vrnmap", text)
                self.check_refused(fx, [fx.data()], message)

    def test_refused_condition_records(self):
        """A decision's mcdc and vector records must name its conditions
        once each, from the left, one vector value per condition, counters
        of their own, and be announced by the end record."""
        fx = Fixture(self)
        mcdc = ["mcdc\t1\t2\t(1&&2)\tvectors\tx > 0\ty", "vector\t14\t1\tTT\tT", "vector\t15\t1\tTF\tF",
                "vector\t16\t1\tF-\tF"]

        def with_records(records, announced=4):
            text = map_text(fx.source, counters=17, content=SOURCE_TEXT, extra=records)
            return text.replace("end\t3\t15\n", "end\t3\t15\t0\t%d\n" % announced)
        good = with_records(mcdc)
        fx.write("a.c.inst.vrnmap", good)
        result = vrcov(fx.data(records=[record_text(identity_of(good), "count", fx.map, RUN + [1, 0, 2])]))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("MC/DC (unique cause): 1/2 conditions shown", result.stdout)
        # The fixture's six uncovered paths, and the condition apart.
        self.assertIn("\nUncovered paths: 6, MC/DC conditions not shown: 1\n", result.stdout)
        self.assertIn("a.c:2: MC/DC condition 2 of 2 not shown: y\n  to show it: run TF -> F besides the executed TT -> T",
                      result.stdout)
        cases = [
            ("structure", [mcdc[0].replace("(1&&2)", "(2&&1)")] + mcdc[1:],
             "a.c.inst.vrnmap:29: the mcdc record's structure '(2&&1)' is not one of its 2 conditions from the left"),
            ("one condition", [mcdc[0].replace("\ty", "")] + mcdc[1:], "a.c.inst.vrnmap:29: an mcdc record has 7 fields or more"),
            ("values", mcdc[:2] + ["vector\t15\t1\tT\tF"] + mcdc[3:],
             "a.c.inst.vrnmap:31: the vector record's values are not one of T, F, - per condition"),
            ("counter of a probe", mcdc[:3] + ["vector\t13\t1\tF-\tF"],
             "a.c.inst.vrnmap:32: counter 13 already belongs to a probe"),
            ("no vectors", mcdc[:1], "a.c.inst.vrnmap:29: the mcdc record has no vector records"),
            ("end count", mcdc, "a.c.inst.vrnmap:33: the end record announces 3 records of conditions, the map holds 4"),
        ]
        for name, records, message in cases:
            with self.subTest(name):
                fx.write("a.c.inst.vrnmap", with_records(records, 3 if name == "end count" else len(records)))
                self.check_refused(fx, [fx.data()], message)

    def test_corrupt_map_under_maps_directory(self):
        fx = Fixture(self)
        fx.write("maps/x.vrnmap", "vrcov-map\t2\n")
        self.check_refused(fx, ["--maps", fx.path("maps"), fx.data()], "x.vrnmap:1: truncated")

    def test_two_instrumentations_of_one_source_with_counts_under_strict(self):
        fx = Fixture(self)
        old = fx.write("old.vrnmap", map_text(fx.source, content="int main(void) { return 0; }\n"))
        records = [record_text(IDENTITY, "count", fx.map, RUN),
                   record_text(identity_of(read_file(old)), "count", old, RUN)]
        self.check_refused(fx, ["--strict", fx.data(records=records)], "has counts of two instrumentations")

    def test_bad_command_lines(self):
        fx = Fixture(self)
        for args, message in [([], "no data file given"),
                              (["--frobnicate", "x.data"], "unknown option '--frobnicate'"),
                              (["x.data", "--lcov"], "--lcov needs a value"),
                              (["--fail-under", "101", "x.data"], "--fail-under needs a percentage from 0 to 100"),
                              (["--fail-under=abc", "x.data"], "not 'abc'"),
                              (["--path-map", "/old", "x.data"], "--path-map needs OLD=NEW, two directories"),
                              (["--strict=1", "x.data"], "--strict takes no value")]:
            with self.subTest(args=args):
                result = self.check_refused(fx, args, message, "usage: vrcov", status=3)

    def test_unwritable_report_leaves_no_other_report(self):
        fx = Fixture(self)
        for option, target, message in [
                ("--lcov", "nodir/out.info", "nodir/out.info: cannot write the report: No such file or directory"),
                ("--html", "a.c/html", "a.c/html: cannot create the HTML report directory")]:
            with self.subTest(option):
                shutil.rmtree(fx.path("r"), True)
                os.makedirs(fx.path("r"))
                result = vrcov("--quiet", "--cobertura", fx.path("r/out.xml"), option, fx.path(target), fx.data())
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertEqual(os.listdir(fx.path("r")), [])

    def test_failing_report_changes_no_report_and_no_input(self):
        # Old reports are in place; each run below fails on one of its
        # reports, after others were made: the old ones stay as they were,
        # no temporary file stays, the HTML directory it made goes again.
        fx = Fixture(self)
        data = fx.data()
        os.makedirs(fx.path("r/dir"))
        cases = [
            (["--cobertura", "r/dir"], "r/dir: cannot write the report: is a directory"),
            (["--cobertura", "nodir/c.xml"], "nodir/c.xml: cannot write the report: No such file or directory"),
            (["--cobertura", "r/out.info"], "r/out.info: cannot write the report: two reports are to be written to it"),
            (["--cobertura", "./r/../r/out.info"], "two reports are to be written to it"),
        ] + [(["--cobertura", name], name + ": cannot write the report: it is " + fx.path(name) + ", an input of this run")
             for name in ("run.data", "a.c", "a.c.inst.vrnmap")] + [
            # A source outside the root is not read, and not written either.
            (["--root", "r", "--cobertura", "a.c"], "a.c: cannot write the report: it is " + fx.path("a.c") +
             ", an input of this run")]
        inputs = {name: read_file(fx.path(name)) for name in ("run.data", "a.c", "a.c.inst.vrnmap")}
        for args, message in cases:
            with self.subTest(args=args):
                old = {"r/out.info": "old lcov\n", "r/html/index.html": "old index\n"}
                for name, text in old.items():
                    fx.write(name, text)
                result = vrcov("--html", "r/html", "--lcov", "r/out.info", *args, "--html", "new/html", data,
                               cwd=fx.dir)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual({name: read_file(fx.path(name)) for name in old}, old)
                self.assertEqual(sorted(os.listdir(fx.path("r"))), ["dir", "html", "out.info"])
                self.assertEqual(os.listdir(fx.path("r/html")), ["index.html"])
                self.assertFalse(os.path.exists(fx.path("new")))
                self.assertEqual({name: read_file(fx.path(name)) for name in inputs}, inputs)

    def test_source_names_the_formats_cannot_carry(self):
        # A file really named so; each format either carries the name whole
        # or the run is refused, and no line of any output is broken.
        fx = Fixture(self)
        cases = [
            # name, formats that cannot carry it
            ("a\nSF:x.c\nb.c", {"--lcov": "a tracefile has no way to write a line break in a file name"}),
            ("a\rb.c", {"--lcov": "a tracefile has no way to write a line break in a file name"}),
            ("a\x01b.c", {"--cobertura": "XML cannot carry its control characters"}),
            ("caf\xe9.c", {"--cobertura": "XML cannot carry its bytes that are not UTF-8"}),
            ("tab\there.c", {}),
        ]
        for name, refused in cases:
            with self.subTest(name=name):
                source = os.path.join(fx.dir.encode(), name.encode("latin-1"))
                with open(source, "w") as f:
                    f.write("\n".join(SOURCE) + "\n")
                text = map_text(name, encoding="latin-1")
                with open(fx.map, "wb") as f:
                    f.write(text.encode("latin-1"))
                fx.identity = identity_of(text)
                self.addCleanup(os.remove, source)
                for option in ("--lcov", "--cobertura"):
                    report = fx.path("r/report")
                    shutil.rmtree(fx.path("r"), True)
                    os.makedirs(fx.path("r"))
                    result = vrcov("--root", fx.dir, option, report, fx.data(), cwd=fx.dir)
                    shown = name.replace("\n", "\\n").replace("\r", "\\r").replace("\t", "\\t").replace(
                        "\x01", "\\x01").replace("\xe9", "\ufffd")
                    if option in refused:
                        self.assertEqual(result.returncode, 1, result.stderr)
                        self.assertEqual(result.stderr, "vrcov: %s: the %s report cannot name the source %s: %s\n" % (
                            fx.map, "LCOV" if option == "--lcov" else "Cobertura", shown, refused[option]))
                        self.assertEqual(os.listdir(fx.path("r")), [])
                        continue
                    self.assertEqual(result.returncode, 0, result.stderr)
                    # The summary and the list: one line per row and path.
                    self.assertEqual(columns(result.stdout, shown), ["2/3", "8/14", "57.1%", "0"])
                    self.assertIn(shown + ":2: if false: x > 0\n", result.stdout)
                    if option == "--lcov":
                        with open(report, "rb") as f:
                            self.assertEqual([l for l in f.read().split(b"\n") if l.startswith(b"SF:")],
                                             [b"SF:" + name.encode("latin-1")])
                    else:
                        root = ET.fromstring(read_file(report))
                        self.assertEqual([c.get("filename") for c in root.iter("class")], [name])

    def test_full_disk_changes_no_report(self):
        # The reports go to a 64 KiB tmpfs (as root; skipped where mounting
        # is refused): the LCOV report of 1,200 functions fits, the Cobertura
        # report after it does not.
        fx = Fixture(self)
        disk = fx.path("disk")
        os.mkdir(disk)
        if os.geteuid() != 0 or subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk],
                                               capture_output=True).returncode != 0:
            self.skipTest("a tmpfs cannot be mounted here")
        self.addCleanup(subprocess.run, ["umount", disk], capture_output=True)
        n = 1200
        text = fx.write_map(map_text(fx.source, functions=[(i + 1, "f%d" % i) for i in range(n)],
                                     probes=[(i, i, 0, i + 1, "entry", "") for i in range(n)], counters=n,
                                     content=None))
        data = fx.data(records=[record_text(identity_of(text), "count", fx.map, [1] * n)])
        old = {"disk/out.info": "old lcov\n", "disk/out.xml": "old xml\n"}
        for name, content in old.items():
            fx.write(name, content)
        result = vrcov("--quiet", "--lcov", "disk/out.info", "--cobertura", "disk/out.xml", data, cwd=fx.dir)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("disk/out.xml: cannot write the report: No space left on device", result.stderr)
        self.assertEqual(sorted(os.listdir(disk)), ["out.info", "out.xml"])
        self.assertEqual({name: read_file(fx.path(name)) for name in old}, old)

    def test_files_named_like_its_temporary_files_are_left_alone(self):
        # Files of the names vrcov would take for its temporary files and
        # for the old report, made by the child itself just before vrcov runs
        # (they hold its process id).
        fx = Fixture(self)
        fx.write("r/out.info", "old lcov\n")

        def someone_elses_files():
            for suffix in (".tmp.", ".old."):
                with open(fx.path("r/out.info") + suffix + str(os.getpid()), "w") as f:
                    f.write("not vrcov's\n")

        result = subprocess.run([VRCOV, "--quiet", "--lcov", fx.path("r/out.info"), fx.data()], capture_output=True,
                                text=True, timeout=300, preexec_fn=someone_elses_files)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("SF:" + fx.source + "\n", read_file(fx.path("r/out.info")))
        others = [name for name in os.listdir(fx.path("r")) if name != "out.info"]
        self.assertEqual(len(others), 2)
        for name in others:
            self.assertEqual(read_file(fx.path("r/" + name)), "not vrcov's\n")

    def test_signal_leaves_the_reports_all_old_or_all_new(self):
        # A run large enough to be stopped while it writes its reports; it
        # is stopped once a temporary file shows (or not at all when it was
        # done before): either way the reports are all old or all new, and
        # no temporary file stays.
        fx = Fixture(self)
        n = 200000
        text = fx.write_map(map_text(fx.source, functions=[(i + 1, "f%d" % i) for i in range(n)],
                                     probes=[(i, i, 0, i + 1, "entry", "") for i in range(n)], counters=n,
                                     content=None))
        data = fx.data(records=[record_text(identity_of(text), "count", fx.map, [i % 3 for i in range(n)])])
        reports = {"r/out.info": "old lcov\n", "r/out.xml": "old xml\n", "r/html/index.html": "old index\n"}
        for name, old in reports.items():
            fx.write(name, old)
        process = subprocess.Popen([VRCOV, "--quiet", "--lcov", "r/out.info", "--cobertura", "r/out.xml",
                                    "--html", "r/html", data], cwd=fx.dir, stderr=subprocess.PIPE)
        every_name = lambda: os.listdir(fx.path("r")) + os.listdir(fx.path("r/html"))
        while process.poll() is None and not any(".tmp." in name for name in every_name()):
            pass
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        process.communicate(timeout=300)
        self.assertIn(process.returncode, (0, -signal.SIGTERM))
        self.assertEqual([name for name in every_name() if ".tmp." in name or ".old." in name], [])
        now = {name: read_file(fx.path(name)) for name in reports}
        if process.returncode == 0:
            self.assertTrue(all(now[name] != old for name, old in reports.items()))
        else:
            self.assertEqual(now, reports)

    def test_summary_that_cannot_be_written(self):
        fx = Fixture(self)
        with open("/dev/full", "w") as full:
            result = subprocess.run([VRCOV, "--lcov", fx.path("o.info"), fx.data()], stdout=full,
                                    stderr=subprocess.PIPE, text=True, timeout=300)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines()[-1], "vrcov: cannot write the summary to standard output: "
                         "No space left on device (the reports were written)")

    def test_help_names_every_option(self):
        result = vrcov("--help")
        self.assertEqual(result.returncode, 0)
        for option in ["--lcov", "--cobertura", "--html", "--gcovr-json", "--sonarqube", "--jacoco", "--json",
                       "--merge-to", "--root", "--maps",
                       "--path-map", "--include", "--exclude", "--strict", "--fail-under", "--fail-under-line",
                       "--fail-under-branch", "--fail-under-function", "--fail-under-file", "--quiet"]:
            self.assertIn(option, result.stdout)


def visible_text(html):
    text = re.sub(r"<(script|style)\b.*?</\1>", " ", html, flags=re.S)
    text = re.sub(r"<[^>]+>", " ", text)
    text = text.replace("&times;", "x").replace("\u00d7", "x").replace("&gt;", ">").replace("&lt;", "<").replace("&amp;", "&")
    return " ".join(text.split())


def html_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def make_html_report(test, fx):
    out = fx.path("html")
    result = vrcov("--root", fx.dir, "--html", out, fx.data())
    test.assertEqual(result.returncode, 0, result.stderr)
    test.assertEqual(sorted(os.listdir(out)), ["f1-a.c.html", "index.html"])
    return out


class Html(unittest.TestCase):
    def test_pages_without_browser(self):
        fx = Fixture(self)
        out = make_html_report(self, fx)
        index = read_file(os.path.join(out, "index.html"))
        self.assertNotRegex(index, r"(src|href)=\"(https?:)?//")
        page = read_file(os.path.join(out, "f1-a.c.html"))
        # The missed outcome of line 2 in red, the taken one with its count.
        row = re.search(r'<tr class="partial" id="L2">.*?</tr>', page).group(0)
        self.assertIn('<span class="mark missed" title="never taken">if false: x &gt; 0</span>', row)
        self.assertIn('if true: x &gt; 0 &times;1', row)
        self.assertIn('<td class="count" title="1 of 2 paths missed">1</td>', row)
        self.assertRegex(page, r'<tr class="missed" id="L17">.*function not entered: unused')
        self.assertRegex(page, r'<tr id="L6">')

    def test_sources_are_read_only_beneath_the_root(self):
        # The map names a file elsewhere (directly, or through a link inside
        # the root): its text is in no report, its markers apply nowhere.
        fx = Fixture(self)
        elsewhere = tempfile.mkdtemp(prefix="vrcov-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        secret = os.path.join(elsewhere, "secret.c")
        with open(secret, "w") as f:
            f.write("\n".join(line + " // SECRET LCOV_EXCL_LINE" for line in SOURCE) + "\n")
        os.symlink(secret, fx.path("link.c"))
        parent = os.path.dirname(fx.dir)
        read = True
        cases = [
            # source, --root, cwd, read
            (fx.source, ["--root", fx.dir], "/", read),
            (fx.source, [], fx.dir, read),
            (fx.source, [], parent, read),
            (secret, ["--root", "/"], fx.dir, read),
            (secret, ["--root", fx.dir], fx.dir, "--root " + fx.dir),
            (fx.path("link.c"), ["--root", fx.dir], fx.dir, "--root " + fx.dir),
            (secret, [], fx.dir, "the current directory " + os.path.realpath(fx.dir) +
             " (--root DIR reads the sources under DIR)"),
            (fx.source, [], elsewhere, "the current directory " + os.path.realpath(elsewhere)),
        ]
        for source, root, cwd, outcome in cases:
            with self.subTest(source=source, root=root, cwd=cwd):
                text = fx.write_map(map_text(source, content=read_file(source)))
                shutil.rmtree(fx.path("h"), True)
                data = fx.data(records=[record_text(identity_of(text), "count", fx.map, RUN)])
                result = vrcov(*root, "--html", fx.path("h"), "--lcov", fx.path("o.info"), data, cwd=cwd)
                self.assertEqual(result.returncode, 0, result.stderr)
                page = "".join(read_file(os.path.join(fx.path("h"), p)) for p in os.listdir(fx.path("h")))
                if outcome is read:
                    self.assertIn("while (i &lt; 3)", page)
                    self.assertEqual(result.stderr, "")
                    continue
                self.assertNotIn("SECRET", page)
                self.assertNotIn("while (i &lt; 3)", page)
                self.assertIn("could not be read (it lies outside " + html_escape(outcome), page)
                self.assertIn(source + ": the source is not read: it lies outside " + outcome, result.stderr)
                self.assertIn("without its exclusion markers", result.stderr)
                # Every path counts: the markers of the file elsewhere exclude nothing.
                self.assertEqual(columns(result.stdout, "TOTAL"), ["2/3", "8/14", "57.1%", "0"])

    def test_no_source_is_read_from_a_removed_current_directory(self):
        fx = Fixture(self)
        gone = fx.path("gone")
        os.mkdir(gone)
        result = subprocess.run(["sh", "-c", 'cd "$1" && rmdir "$1" && exec "$2" --html "$3" "$4"', "sh", gone, VRCOV,
                                 fx.path("h"), fx.data()], capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(fx.source + ": the source is not read: it lies outside the current directory", result.stderr)
        self.assertNotIn("while (i &lt; 3)", read_file(fx.path("h/f1-a.c.html")))

    def test_missing_source_is_said_and_counts_still_listed(self):
        fx = Fixture(self)
        os.remove(fx.source)
        out = make_html_report(self, fx)
        page = read_file(os.path.join(out, "f1-a.c.html"))
        self.assertIn("The source file " + fx.source + " could not be read (No such file or directory)", page)
        self.assertRegex(page, r'<tr class="covered" id="L9">.*while true: i &lt; 3 &times;3')
        self.assertNotIn('id="L6"', page)

class Chromium(unittest.TestCase):
    """Needs Debian's chromium."""

    def test_loaded_in_headless_chromium(self):
        chromium = shutil.which("chromium")
        fx = Fixture(self)
        out = make_html_report(self, fx)

        def dump(page):
            result = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                                     "--user-data-dir=" + fx.path("profile"), "--dump-dom",
                                     "file://" + os.path.join(out, page)],
                                    capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr)
            return visible_text(result.stdout)

        index = dump("index.html")
        # Functions 2 of 3, paths 8 of 14.
        self.assertIn("a.c 66.6% 2/3 57.1% 8/14 0", index)
        self.assertIn("Total (1 file) 66.6% 2/3 57.1% 8/14 0", index)
        page = dump("f1-a.c.html")
        self.assertIn("2 1 if (x > 0) if true: x > 0 x1 if false: x > 0", page)
        self.assertIn("9 4 while (i < 3) while true: i < 3 x3 while false: i < 3 x1", page)
        self.assertIn("helper 1 1 60.0% 3/5", page)
        self.assertIn("unused 17 not entered 0.0% 0/1", page)

    def test_a_large_project_fits_1280_pixels_with_a_directory_level(self):
        """52 files in six directories: the index lists the directories with
        their totals, then each one's files; every page fits a window 1,280
        pixels wide, a long line and a long condition included; the sort
        headers are buttons that sort; both ends of a page lead back."""
        chromium = shutil.which("chromium")
        d = tempfile.mkdtemp(prefix="vrcov-large-")
        self.addCleanup(shutil.rmtree, d, True)
        run = lambda *cmd, **kw: subprocess.run(cmd, cwd=d, capture_output=True, text=True, timeout=300, **kw)
        calls, copies = [], []
        for k in range(1, 51):
            directory = os.path.join("src", "abcde"[(k - 1) // 10])
            os.makedirs(os.path.join(d, directory), exist_ok=True)
            # f<k>(k) is never above k: entry, false outcome and the last
            # return run; the true outcome and its return do not.
            body = "int f%d(int x) {\n  if (x > %d)\n    return 1;\n  return 0;\n}\n" % (k, k)
            with open(os.path.join(d, directory, "f%d.c" % k), "w") as f:
                f.write(body)
            calls.append("f%d(%d)" % (k, k))
            copies.append(os.path.join(directory, "f%d.inst.c" % k))
        long_condition = " && ".join("x != %d" % i for i in range(40))
        with open(os.path.join(d, "src", "wide.c"), "w") as f:
            f.write("int wide(int x) {\n  if (%s)\n    return 1;\n  return 0; /* %s */\n}\n" %
                    (long_condition, "a long comment " * 20))
        with open(os.path.join(d, "main.c"), "w") as f:
            f.write("".join("int f%d(int);\n" % k for k in range(1, 51)) + "int wide(int);\n"
                    "int main(void) {\n  int sum = wide(3);\n" + "".join("  sum += %s;\n" % c for c in calls) +
                    "  return sum;\n}\n")
        sources = [c.replace(".inst.c", ".c") for c in copies] + ["src/wide.c", "main.c"]
        for source in sources:
            result = run(VRINST, source, "-lang", "C", "-batch")
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = run("gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-o", "prog",
                     *[s.replace(".c", ".inst.c") for s in sources])
        self.assertEqual(result.returncode, 0, result.stderr)
        result = run("./prog", env=dict(os.environ, VRN_DATA=os.path.join(d, "run.data")))
        self.assertEqual(result.returncode, 0, result.stderr)
        result = run(VRCOV, "--root", d, "--html", "h", "run.data")
        self.assertEqual(result.returncode, 0, result.stderr)

        def load(page, script):
            """The page as chromium lays it out 1,280 pixels wide, after
            `script` ran on it (it writes what it finds into the body)."""
            with open(os.path.join(d, "h", page), encoding="utf-8") as f:
                text = f.read()
            probe = os.path.join(d, "h", "probe-" + page)
            with open(probe, "w", encoding="utf-8") as f:
                f.write(text.replace("</body>", "<script>" + script + "</script></body>"))
            result = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                                     "--user-data-dir=" + os.path.join(d, "profile"), "--window-size=1280,900",
                                     "--dump-dom", "file://" + probe], capture_output=True, text=True, timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr)
            return result.stdout

        width = 'document.body.setAttribute("data-width", document.documentElement.scrollWidth);'
        index = load("index.html", width +
                     # Sort the directories by their paths' percentage: a first click, highest first.
                     'var b = document.querySelectorAll("table.list")[0].tHead.rows[0].cells[4].querySelector("button");'
                     'b.click();'
                     'document.body.setAttribute("data-order", Array.prototype.map.call('
                     'document.querySelectorAll("table.list")[0].tBodies[0].rows, function (r) {'
                     ' return r.cells[0].textContent; }).join(" "));')
        self.assertLessEqual(int(re.search(r'data-width="(\d+)"', index).group(1)), 1280)
        text = visible_text(index)
        # Per directory of ten: functions 10/10, paths 30 of 50 (entry, false
        # outcome, last return), statement lines 20 of 30 (the condition and
        # the last return); src/ holds wide (3 of 5 paths: its condition is
        # true, so its last return never runs; 2 of 3 lines); main: 2/2
        # paths, its 52 statement lines all run.
        self.assertIn("src/a/ 10 100.0% 10/10 60.0% 30/50 66.6% 20/30 0", text)
        self.assertIn("src/e/ 10 100.0% 10/10 60.0% 30/50 66.6% 20/30 0", text)
        self.assertIn("src/ 1 100.0% 1/1 60.0% 3/5 66.6% 2/3 0", text)
        self.assertIn("./ 1 100.0% 1/1 100.0% 2/2 100.0% 52/52 0", text)
        self.assertIn("Total (52 files) 52 100.0% 52/52 60.3% 155/257 75.1% 154/205 0", text)
        self.assertIn("f7.c 100.0% 1/1 60.0% 3/5", text)
        self.assertIn("src/a/ (10 files) 100.0% 10/10 60.0% 30/50", text)
        # Sorted by paths covered, highest first: main.c's directory leads.
        order = re.search(r'data-order="([^"]*)"', index).group(1).split(" ")
        self.assertEqual(order[0], "./", order)
        self.assertEqual(len(re.findall(r'<th class="(?:name )?sort"[^>]*><button type="button">', index)),
                         len(re.findall(r'<th class="(?:name )?sort"', index)))
        wide = None
        for name in os.listdir(os.path.join(d, "h")):
            if name.endswith("-wide.c.html"):
                wide = name
        page = load(wide, width)
        self.assertLessEqual(int(re.search(r'data-width="(\d+)"', page).group(1)), 1280)
        self.assertEqual(page.count('href="index.html"'), 2)
        self.assertIn('<tr id="F0">', page)


# A small C program for the whole chain: instrumented with the default kit,
# built with the original flags, run, reported.
PROGRAM = """\
#include <stdio.h>
#include <stdlib.h>

static int classify(int v) {
  switch (v) {
  case 0:
    return 0;
  case 1:
  case 2:
    return 1;
  default:
    return 2;
  }
}

int main(int argc, char **argv) {
  int i, total = 0;
  for (i = 1; i < argc; i++) {
    int v = atoi(argv[i]);
    if (v < 0)
      continue;
    total += classify(v);
  }
  while (total > 10)
    total -= 10;
  printf("%d\\n", total);
  return 0;
}
"""


def brda_by_line(lcov):
    """{line: [taken, ...]} in branch order, block numbers left aside."""
    lines = {}
    for line, _block, _branch, taken in re.findall(r"^BRDA:(\d+),(\d+),(\d+),(\S+)$", lcov, re.M):
        lines.setdefault(int(line), []).append(taken)
    return lines


class EndToEnd(unittest.TestCase):
    def test_c_program_instrumented_built_run_and_reported(self):
        d = tempfile.mkdtemp(prefix="vrcov-e2e-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, "prog.c"), "w") as f:
            f.write(PROGRAM)
        run = lambda *cmd, **kw: subprocess.run(cmd, cwd=d, capture_output=True, text=True, **kw)
        result = run(VRINST, "prog.c", "-lang", "C", "-o", "out", "-batch")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = run("gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "out/prog.inst.c", "-o", "prog")
        self.assertEqual(result.returncode, 0, result.stderr)
        env = dict(os.environ, VRN_DATA=os.path.join(d, "run.data"))
        # 0, 2 and 5 are classified (case 0, case 1, 2, default), -1 is
        # skipped; the total 3 never enters the while loop.
        result = run("./prog", "0", "2", "5", "-1", env=env)
        self.assertEqual((result.returncode, result.stdout), (0, "3\n"), result.stderr)

        result = run(VRCOV, "--root", d, "--lcov", "first.info", "run.data")
        self.assertEqual(result.returncode, 0, result.stderr)
        # classify: entry, three case groups, three returns; main: entry,
        # for true/false, if true/false, while false and its return.  The
        # statement lines: classify's switch and returns; main's ten, of
        # which only the while's body never ran.
        self.assertEqual(columns(result.stdout, "classify"), ["entered", "7/7", "100.0%", "4/4"])
        self.assertEqual(columns(result.stdout, "main"), ["entered", "7/8", "87.5%", "9/10"])
        self.assertEqual(columns(result.stdout, "TOTAL"), ["2/2", "14/15", "93.3%", "13/14", "0"])
        _, items = section(result.stdout, "Uncovered paths:")
        self.assertEqual(items, ["prog.c:24: while true: total > 10"])
        lcov = read_file(os.path.join(d, "first.info"))
        self.assertIn("SF:prog.c\n", lcov)
        self.assertIn("FNDA:3,classify\nFNDA:1,main\n", lcov)
        # The loop condition is evaluated five times: four true, one false.
        self.assertEqual(brda_by_line(lcov), {6: ["1"], 8: ["1"], 11: ["1"], 18: ["4", "1"],
                                              20: ["1", "3"], 24: ["0", "1"]})
        # Each statement line with the count of the path it lies in (and
        # the lines of the entries and case labels): the for line counts
        # its five evaluations, the continue the one negative number, the
        # while's body none.
        self.assertEqual(da_by_line(lcov), {4: 3, 5: 3, 6: 1, 7: 1, 8: 1, 10: 1, 11: 1, 12: 1, 16: 1, 17: 1,
                                            18: 5, 19: 4, 20: 4, 21: 1, 22: 3, 24: 1, 25: 0, 26: 1, 27: 1})

        # A second run adds up: six fives give a total of 12.
        result = run("./prog", "5", "5", "5", "5", "5", "5", env=env)
        self.assertEqual(result.stdout, "2\n", result.stderr)
        result = run(VRCOV, "--root", d, "--lcov", "both.info", "--fail-under", "100", "run.data")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(columns(result.stdout, "TOTAL"), ["2/2", "15/15", "100.0%", "14/14", "0"])
        self.assertIn("Uncovered paths: none", result.stdout)
        lcov = read_file(os.path.join(d, "both.info"))
        self.assertIn("FNDA:9,classify\nFNDA:2,main\n", lcov)
        self.assertEqual(brda_by_line(lcov), {6: ["1"], 8: ["1"], 11: ["7"], 18: ["10", "2"],
                                              20: ["1", "9"], 24: ["1", "2"]})


CHANGED_BEFORE = """\
#include <stdio.h>

static int scale(int x) {
  x = x * 2;
  return x;
}

int main(void) {
  printf("%d\\n", scale(3));
  return 0;
}
"""
# The change adds a guard whose body never runs, and a line after it that does.
CHANGED_AFTER = CHANGED_BEFORE.replace("  x = x * 2;\n", "  x = x * 2;\n  if (x > 100)\n    x = 100;\n  x += 1;\n")


class DiffCover(unittest.TestCase):
    """Needs Debian's diff-cover."""

    def test_changed_line_that_never_ran_fails_the_gate(self):
        d = tempfile.mkdtemp(prefix="vrcov-diffcover-")
        self.addCleanup(shutil.rmtree, d, True)
        run = lambda *cmd: subprocess.run(cmd, cwd=d, capture_output=True, text=True)
        git = lambda *args: self.assertEqual(run("git", "-c", "user.name=t", "-c", "user.email=t@t",
                                                 *args).returncode, 0, args)
        git("init", "-q", "-b", "main")
        with open(os.path.join(d, "prog.c"), "w") as f:
            f.write(CHANGED_BEFORE)
        git("add", "prog.c")
        git("commit", "-q", "-m", "before")
        git("checkout", "-q", "-b", "change")
        with open(os.path.join(d, "prog.c"), "w") as f:
            f.write(CHANGED_AFTER)
        git("commit", "-q", "-am", "after")
        self.assertEqual(run(VRINST, "prog.c", "-lang", "C", "-o", "out", "-batch").returncode, 0)
        result = run("gcc", "-Wall", "-Wextra", "-Werror", "out/prog.inst.c", "-o", "prog")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(subprocess.run(["./prog"], cwd=d, capture_output=True, text=True,
                                        env=dict(os.environ, VRN_DATA=os.path.join(d, "run.data"))).stdout, "7\n")
        result = run(VRCOV, "--root", d, "--cobertura", "cov.xml", "--lcov", "cov.info", "run.data")
        self.assertEqual(result.returncode, 0, result.stderr)
        # Lines 5 to 7 are new; 6 (x = 100) never ran, 5 and 7 did.
        self.assertIn('<line number="6" hits="0" branch="false"/>', read_file(os.path.join(d, "cov.xml")))
        result = run("diff-cover", "cov.xml", "--compare-branch=main", "--fail-under=100")
        self.assertNotEqual(result.returncode, 0, result.stdout)
        self.assertRegex(result.stdout, r"prog\.c \(66\.\d%\): Missing lines 6\b")
        self.assertNotIn("No lines with coverage information", result.stdout)


# Code in clauses the compiler may leave out: a function, and paths in a
# function that is always compiled.
CLAUSES_PROGRAM = """\
#include <stdio.h>

#ifdef FEATURE
static int feature(int n)
{
    if (n > 1)
        return n;
    return 0;
}
#endif

int twice(int n)
{
#if 0
    if (n < 0)
        return -n;
#endif
    return 2 * n;
}

int main(void)
{
#ifdef FEATURE
    printf("%d\\n", feature(2));
#else
    printf("%d\\n", twice(2));
#endif
    return 0;
}
"""


class NotCompiled(unittest.TestCase):
    def test_clauses_no_program_compiled_are_apart_from_the_figures(self):
        d = tempfile.mkdtemp(prefix="vrcov-clauses-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, "prog.c"), "w") as f:
            f.write(CLAUSES_PROGRAM)
        run = lambda *cmd, **kw: subprocess.run(cmd, cwd=d, capture_output=True, text=True, **kw)
        result = run(VRINST, "prog.c", "-lang", "C", "-o", "out", "-batch")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        env = dict(os.environ, VRN_DATA=os.path.join(d, "run.data"))
        for exe, flags in (("plain", []), ("featured", ["-DFEATURE"])):
            result = run("gcc", "-std=c89", "-pedantic", "-Wall", "-Wextra", "-Werror", *flags, "out/prog.inst.c",
                         "-o", exe)
            self.assertEqual(result.returncode, 0, result.stderr)

        # Without FEATURE: twice and main run whole; feature and the #if 0
        # paths are not compiled, and not in the figures (its statement
        # lines neither: lines 18 and 28 are the lines counted).
        result = run("./plain", env=env)
        self.assertEqual(result.stdout, "4\n", result.stderr)
        result = run(VRCOV, "--root", d, "--lcov", "plain.info", "--fail-under", "100", "run.data")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(columns(result.stdout, "prog.c"), ["2/2", "4/4", "100.0%", "2/2", "0"])
        self.assertEqual(columns(result.stdout, "feature"), ["not", "compiled", "0/0", "-", "0/0"])
        self.assertEqual(columns(result.stdout, "twice"), ["entered", "2/2", "100.0%", "1/1"])
        head, items = section(result.stdout, "Not compiled")
        self.assertEqual(head, "Not compiled (in no program that counted the file): 8")
        self.assertEqual(items, ["prog.c:4: function feature", "prog.c:6: if true: n > 1",
                                 "prog.c:6: if false: n > 1", "prog.c:7: return", "prog.c:8: return",
                                 "prog.c:15: if true: n < 0", "prog.c:15: if false: n < 0", "prog.c:16: return"])
        lcov = read_file(os.path.join(d, "plain.info"))
        self.assertNotIn("feature", lcov)
        self.assertEqual(brda_by_line(lcov), {})

        # The program built with FEATURE adds its counts: feature is
        # compiled there and entered once, with n = 2; what #if 0 holds is
        # still compiled by no program.  Lines 6 and 7 ran, 8 did not.
        result = run("./featured", env=env)
        self.assertEqual(result.stdout, "2\n", result.stderr)
        result = run(VRCOV, "--root", d, "--lcov", "both.info", "run.data")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(columns(result.stdout, "prog.c"), ["3/3", "7/9", "77.7%", "4/5", "0"])
        self.assertEqual(columns(result.stdout, "feature"), ["entered", "3/5", "60.0%", "2/3"])
        _, items = section(result.stdout, "Uncovered paths:")
        self.assertEqual(items, ["prog.c:6: if false: n > 1", "prog.c:8: return not executed"])
        head, _ = section(result.stdout, "Not compiled")
        self.assertEqual(head, "Not compiled (in no program that counted the file): 3")
        lcov = read_file(os.path.join(d, "both.info"))
        # A function stands on its head's line, as gcov and llvm-cov put it.
        self.assertIn("FN:4,feature\nFN:12,twice\nFN:21,main\nFNDA:1,feature\nFNDA:1,twice\nFNDA:2,main\n", lcov)
        self.assertEqual(brda_by_line(lcov), {6: ["1", "0"]})
        # So does its entry among the lines: the brace on a line of its own
        # holds no statement and has no count.
        self.assertEqual(da_by_line(lcov), {4: 1, 6: 1, 7: 1, 8: 0, 12: 1, 18: 1, 21: 2, 28: 2})


# The tool each group needs; a group whose tool is absent is skipped.
NEEDS = {"Genhtml": "genhtml", "Chromium": "chromium", "DiffCover": "diff-cover"}


def main():
    global VRCOV, VRINST
    args = sys.argv[1:]
    for option in ("--vrcov", "--vrinst"):
        if option in args:
            i = args.index(option)
            globals()[option[2:].upper()] = os.path.abspath(args[i + 1])
            del args[i:i + 2]
    if VRCOV is None or VRINST is None:
        sys.exit("usage: test_vrcov.py --vrcov PATH --vrinst PATH [TestGroup...]")
    for group in args:
        tool = NEEDS.get(group.split(".")[0])
        if tool and shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + args, verbosity=1)


if __name__ == "__main__":
    main()
