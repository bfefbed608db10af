#!/usr/bin/env python3
"""vrcov's reports for CI tools and its gates, end to end on the hand-made
fixture of test_vrcov.py, each report read by the tool that consumes it.

Run one group:  ci_reports.py --vrcov build/bin/vrcov --vrinst build/bin/vrinst GcovrJson
Exit status 77 (CTest's skip) when a group needs a tool the machine lacks."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_vrcov  # noqa: E402
from test_vrcov import (SOURCE, STATEMENT_LINES, Fixture, identity_of, map_text,  # noqa: E402
                        read_file, record_text, RUN)


def vrcov(*args, cwd=None, env=None):
    return subprocess.run([test_vrcov.VRCOV] + [str(a) for a in args], cwd=cwd, env=env, timeout=300,
                          capture_output=True, text=True, errors="replace")


def fixture_with_lines(test, functions=test_vrcov.FUNCTIONS):
    """The fixture with its statement lines.  Over RUN, by hand: the lines
    of the line reports are 1-4 and 7-17 (line 12's statement has no count,
    its probes do), 11 of them ran (4, 12, 14 and 17 did not); 7 decision
    outcomes, 4 taken; 3 functions, 2 entered; statement lines 7 of 9;
    decision paths 8 of 14."""
    fx = Fixture(test)
    fx.identity = identity_of(fx.write_map(map_text(fx.source, content="\n".join(SOURCE) + "\n",
                                                    functions=functions, extra=STATEMENT_LINES)))
    return fx


def add_b(fx, counts=None):
    """src/b.c: one function of one path; a record with `counts`, else only
    its map under maps/."""
    text = "int b(void) {\n  return 0;\n}\n"
    fx.write("src/b.c", text)
    b_map = fx.write("maps/b.c.inst.vrnmap", map_text(fx.path("src/b.c"), content=text, functions=[(1, "b")],
                                                      probes=[(0, 0, 0, 1, "entry", "")], counters=1))
    if counts is None:
        return []
    return [record_text(identity_of(read_file(b_map)), "count", b_map, counts)]


class GcovrJson(unittest.TestCase):
    """Needs Debian's gcovr (5.2)."""

    def gcovr_summary(self, fx, tracefile, *args):
        summary = fx.path("summary.json")
        result = subprocess.run(["gcovr", "--add-tracefile", tracefile, "--root", fx.dir,
                                 "--json-summary", summary] + list(args),
                                cwd=fx.dir, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return json.loads(read_file(summary))

    def test_gcovr_gives_vrcov_totals_and_makes_its_reports(self):
        fx = fixture_with_lines(self)
        out = fx.path("cov.json")
        os.makedirs(fx.path("html"))
        result = vrcov("--root", fx.dir, "--gcovr-json", out, "--lcov", fx.path("o.info"), fx.data())
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(read_file(out))["gcovr/format_version"], "0.3")
        summary = self.gcovr_summary(fx, out, "--html-details", fx.path("html/index.html"),
                                     "--sonarqube", fx.path("sonar.xml"), "--coveralls", fx.path("coveralls.json"))
        totals = {k: summary[k] for k in ("line_total", "line_covered", "branch_total", "branch_covered",
                                          "function_total", "function_covered")}
        self.assertEqual(totals, {"line_total": 15, "line_covered": 11, "branch_total": 7, "branch_covered": 4,
                                  "function_total": 3, "function_covered": 2})
        self.assertEqual([f["filename"] for f in summary["files"]], ["a.c"])
        # The same figures as the LCOV tracefile's.
        lcov = read_file(fx.path("o.info"))
        for key, value in [("LF", 15), ("LH", 11), ("BRF", 7), ("BRH", 4), ("FNF", 3), ("FNH", 2)]:
            self.assertIn("\n%s:%d\n" % (key, value), lcov)
        # gcovr read the source beneath the root for its pages.
        page = [name for name in os.listdir(fx.path("html")) if name.startswith("index.a.c.")]
        self.assertEqual(len(page), 1, os.listdir(fx.path("html")))
        # Coveralls: a count per counted line, null for the others.
        (coveralls,) = json.loads(read_file(fx.path("coveralls.json")))["source_files"]
        self.assertEqual(coveralls["coverage"][:6], [1, 1, 1, 0, None, None])
        html = read_file(fx.path("html/" + page[0]))
        self.assertIn('<a href="#l17"> not called</a>', html)
        self.assertIn("Branch 1 not taken.", html)

    def test_functions_of_one_name_stay_apart(self):
        # Two functions named helper (a static of each unit, an overload):
        # gcovr keys functions by name and would add them up.
        fx = fixture_with_lines(self, functions=[(1, "helper"), (7, "main"), (17, "helper")])
        out = fx.path("cov.json")
        self.assertEqual(vrcov("--root", fx.dir, "--gcovr-json", out, fx.data()).returncode, 0)
        functions = json.loads(read_file(out))["files"][0]["functions"]
        self.assertEqual([(f["name"], f["lineno"], f["execution_count"]) for f in functions],
                         [("helper", 1, 1), ("main", 7, 1), ("helper #2", 17, 0)])
        summary = self.gcovr_summary(fx, out)
        self.assertEqual((summary["function_total"], summary["function_covered"]), (3, 2))


class Gates(unittest.TestCase):
    def test_each_floor_names_its_figure_and_the_shortfall(self):
        fx = fixture_with_lines(self)
        data = fx.data(records=[record_text(fx.identity, "count", fx.map, RUN)] + add_b(fx))
        base = ["--root", fx.dir, "--maps", fx.path("maps"), "--quiet"]
        # With src/b.c (never entered, 1 path): paths 8 of 15, statement
        # lines 7 of 9, outcomes 4 of 7, functions 2 of 4; a.c's paths 8 of
        # 14 (57.1%), b.c's 0 of 1.
        cases = [
            (["--fail-under", "53.3"], []),
            (["--fail-under", "54"], ["decision path coverage 53.3% (8 of 15 paths) is below --fail-under 54%: "
                                      "1 more path needed"]),
            (["--fail-under-line", "77.7"], []),
            (["--fail-under-line", "78"], ["line coverage 77.7% (7 of 9 statement lines) is below "
                                           "--fail-under-line 78%: 1 more statement line needed"]),
            (["--fail-under-branch", "57.14"], []),
            (["--fail-under-branch", "100"], ["branch coverage 57.1% (4 of 7 decision outcomes) is below "
                                              "--fail-under-branch 100%: 3 more decision outcomes needed"]),
            (["--fail-under-function", "50"], []),
            (["--fail-under-function", "50.1"], ["function coverage 50.0% (2 of 4 functions) is below "
                                                 "--fail-under-function 50.1%: 1 more function needed"]),
            (["--fail-under-file", "0"], []),
            (["--fail-under-file", "50"], ["src/b.c: decision path coverage 0.0% (0 of 1 path) is below "
                                           "--fail-under-file 50%: 1 more path needed"]),
            (["--fail-under-file=60"], ["a.c: decision path coverage 57.1% (8 of 14 paths) is below "
                                        "--fail-under-file 60%: 1 more path needed",
                                        "src/b.c: decision path coverage 0.0% (0 of 1 path) is below "
                                        "--fail-under-file 60%: 1 more path needed"]),
            # Every figure that falls short is named.
            (["--fail-under-line", "100", "--fail-under-function", "75"],
             ["line coverage 77.7% (7 of 9 statement lines) is below --fail-under-line 100%: "
              "2 more statement lines needed",
              "function coverage 50.0% (2 of 4 functions) is below --fail-under-function 75%: "
              "1 more function needed"]),
        ]
        for args, messages in cases:
            with self.subTest(args=args):
                result = vrcov(*(base + args + [data]))
                self.assertEqual(result.returncode, 2 if messages else 0, result.stderr)
                self.assertEqual(result.stderr.splitlines(), ["vrcov: " + m for m in messages])

    def test_bad_floors_are_refused(self):
        for args in (["--fail-under-branch", "101"], ["--fail-under-file", "-1"], ["--fail-under-line=ten"]):
            with self.subTest(args=args):
                result = vrcov(*(args + ["x.data"]))
                self.assertEqual(result.returncode, 3)
                self.assertIn(args[0].split("=")[0] + " needs a percentage from 0 to 100", result.stderr)


def sources_of(lcov):
    return [line[3:] for line in lcov.splitlines() if line.startswith("SF:")]


class Filters(unittest.TestCase):
    def test_include_and_exclude_decide_the_files_of_every_report(self):
        fx = Fixture(self)
        data = fx.data(records=[record_text(fx.identity, "count", fx.map, RUN)] + add_b(fx, [1]))
        # A map of another project, outside the root, under the same map
        # directory.
        elsewhere = tempfile.mkdtemp(prefix="vrcov-other-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        other = os.path.join(elsewhere, "o.c")
        fx.write("maps/o.c.inst.vrnmap", map_text(other, content=None, functions=[(1, "o")],
                                                  probes=[(0, 0, 0, 1, "entry", "")], counters=1))
        root = fx.path("src/..")  # not normal: the root is made so
        cases = [
            ([], ["a.c", "src/b.c"]),
            (["--include", "src/"], ["src/b.c"]),
            (["--exclude", "src/"], ["a.c"]),
            (["--include", "b"], []),                # from the start of the path
            (["--include", r".*b\.c$"], ["src/b.c"]),
            (["--include", "a", "--include", "src"], ["a.c", "src/b.c"]),
            (["--include", "src", "--exclude", ".*b"], []),
            (["--include", fx.dir + "/src/"], ["src/b.c"]),  # absolute
            (["--exclude", fx.dir + "/a"], ["src/b.c"]),
        ]
        for args, shown in cases:
            with self.subTest(args=args):
                result = vrcov("--root", root, "--maps", fx.path("maps"), "--lcov", fx.path("o.info"),
                               "--cobertura", fx.path("o.xml"), *args, data)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(sources_of(read_file(fx.path("o.info"))), shown)
                classes = ET.parse(fx.path("o.xml")).getroot().findall("packages/package/classes/class")
                self.assertEqual(sorted(c.get("filename") for c in classes), shown)
                rows = [line.split()[0] for line in result.stdout.splitlines()
                        if line.split() and line.split()[0] in ("a.c", "src/b.c")]
                self.assertEqual(rows, shown)
                self.assertNotIn("o.c", result.stdout + result.stderr)
                if not shown:
                    self.assertEqual(result.stderr, "vrcov: no source is shown: the --include and --exclude filters "
                                     "leave out all 2 sources (they match from the start of the path relative to --root "
                                     "%s, or of the absolute path for an expression that begins with /)\n" % root)
        # Without --root the map of the other project is read as before.
        result = vrcov("--maps", fx.path("maps"), data, cwd=fx.dir)
        self.assertIn(other + " ", result.stdout)

    def test_bad_expression_is_refused(self):
        fx = Fixture(self)
        for option in ("--include", "--exclude"):
            with self.subTest(option=option):
                result = vrcov(option, "src/(", fx.data())
                self.assertEqual(result.returncode, 3)
                self.assertIn("vrcov: %s 'src/(' is not a regular expression (ECMAScript): " % option,
                              result.stderr)
                self.assertTrue(result.stderr.endswith("usage: vrcov [options] DATAFILE...   "
                                                       "(vrcov --help explains the options)\n"), result.stderr)


class SonarQube(unittest.TestCase):
    def test_generic_coverage(self):
        fx = Fixture(self)
        data = fx.data(records=[record_text(fx.identity, "count", fx.map, RUN)] + add_b(fx, [0]))
        out = fx.path("sonar.xml")
        result = vrcov("--root", fx.dir, "--maps", fx.path("maps"), "--sonarqube", out, data)
        self.assertEqual(result.returncode, 0, result.stderr)
        root = ET.parse(out).getroot()
        self.assertEqual((root.tag, root.attrib), ("coverage", {"version": "1"}))
        files = {f.get("path"): f for f in root}
        self.assertEqual(sorted(files), ["a.c", "src/b.c"])
        lines = {int(l.get("lineNumber")): (l.get("covered"), l.get("branchesToCover"), l.get("coveredBranches"))
                 for l in files["a.c"]}
        # if: 1 of 2 outcomes; while: 2 of 2; the switch's three case
        # groups on 12, 13 and 14; line 4's return never ran.
        self.assertEqual(lines, {1: ("true", None, None), 2: ("true", "2", "1"), 3: ("true", None, None),
                                 4: ("false", None, None), 7: ("true", None, None), 9: ("true", "2", "2"),
                                 12: ("false", "1", "0"), 13: ("true", "1", "1"), 14: ("false", "1", "0"),
                                 15: ("true", None, None), 17: ("false", None, None)})
        self.assertEqual([(l.tag, l.attrib) for l in files["src/b.c"]],
                         [("lineToCover", {"lineNumber": "1", "covered": "false"})])


JAVA_PROGRAM = """\
/* The example's package,
   not its directory's. */
package com.example;

public class Foo {
  static int f(int x) {
    if (x > 0) return 1;
    return 0;
  }
  class Inner { void g() { } }
  public static void main(String[] a) { f(a.length); }
}
"""
JACOCO_JAR = "/usr/share/java/org.jacoco.report.jar"


def counters(element):
    return {c.get("type"): (int(c.get("missed")), int(c.get("covered"))) for c in element.findall("counter")}


class JaCoCo(unittest.TestCase):
    """Needs javac and Debian's libjacoco-java (for its report.dtd)."""

    def test_java_program_reported_as_java_tools_read_it(self):
        if not os.path.exists(JACOCO_JAR):
            self.skipTest("libjacoco-java is not installed")
        d = tempfile.mkdtemp(prefix="vrcov-jacoco-")
        self.addCleanup(shutil.rmtree, d, True)
        os.makedirs(os.path.join(d, "src/com/example"))
        with open(os.path.join(d, "src/com/example/Foo.java"), "w") as f:
            f.write(JAVA_PROGRAM)
        run = lambda *cmd, **kw: subprocess.run(cmd, cwd=d, capture_output=True, text=True, **kw)
        result = run(test_vrcov.VRINST, "src/com/example/Foo.java", "-lang", "Java", "-o", "out/com/example",
                     "-suffix", '""', "-batch")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = run("javac", "-Werror", "-d", "classes", "out/com/example/Foo.java")
        self.assertEqual(result.returncode, 0, result.stderr)
        # No arguments: f(0) takes the if's false outcome and returns 0;
        # Inner.g never runs.
        result = run("java", "-cp", "classes", "com.example.Foo", env=dict(os.environ, VRN_DATA=d + "/run.data"))
        self.assertEqual(result.returncode, 0, result.stderr)
        result = run(test_vrcov.VRCOV, "--root", d, "--jacoco", "jacoco.xml", "--cobertura", "cov.xml", "run.data")
        self.assertEqual(result.returncode, 0, result.stderr)

        # The DTD is read from the installed jar, beside the report that
        # names it.
        result = run("unzip", "-p", JACOCO_JAR, "org/jacoco/report/xml/report.dtd")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(d, "report.dtd"), "w") as f:
            f.write(result.stdout)
        result = run("xmllint", "--noout", "--nonet", "--dtdvalid", "report.dtd", "jacoco.xml")
        self.assertEqual(result.returncode, 0, result.stderr)

        root = ET.parse(os.path.join(d, "jacoco.xml")).getroot()
        (package,) = root.findall("package")
        self.assertEqual(package.get("name"), "com/example")
        classes = {c.get("name"): c for c in package.findall("class")}
        self.assertEqual(sorted(classes), ["com/example/Foo", "com/example/Foo$Inner"])
        self.assertEqual({c.get("sourcefilename") for c in classes.values()}, {"Foo.java"})
        methods = {m.get("name"): m for m in classes["com/example/Foo"].findall("method")}
        self.assertEqual({n: m.get("line") for n, m in methods.items()}, {"f": "6", "main": "11"})
        # f: entered; its if 1 of 2 outcomes; its lines 6, 7 and 8 ran;
        # complexity 2 (the method and its if), the if's missed.
        self.assertEqual(counters(methods["f"]), {"BRANCH": (1, 1), "LINE": (0, 3), "COMPLEXITY": (1, 1),
                                                  "METHOD": (0, 1)})
        self.assertEqual(counters(classes["com/example/Foo$Inner"]),
                         {"BRANCH": (0, 0), "LINE": (1, 0), "COMPLEXITY": (1, 0), "METHOD": (1, 0),
                          "CLASS": (1, 0)})
        (sourcefile,) = package.findall("sourcefile")
        self.assertEqual(sourcefile.get("name"), "Foo.java")
        self.assertEqual([(l.get("nr"), l.get("mi"), l.get("ci"), l.get("mb"), l.get("cb"))
                          for l in sourcefile.findall("line")],
                         [("6", "0", "1", "0", "0"), ("7", "0", "1", "1", "1"), ("8", "0", "1", "0", "0"),
                          ("10", "1", "0", "0", "0"), ("11", "0", "1", "0", "0")])
        totals = {"BRANCH": (1, 1), "LINE": (1, 4), "COMPLEXITY": (2, 2), "METHOD": (1, 2), "CLASS": (1, 1)}
        self.assertEqual(counters(package), totals)
        self.assertEqual(counters(root), totals)
        # Cobertura names the package by its package line too.
        cobertura = ET.parse(os.path.join(d, "cov.xml")).getroot()
        self.assertEqual([p.get("name") for p in cobertura.findall("packages/package")], ["com.example"])


SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../docs/vrcov-report.schema.json")


class Json(unittest.TestCase):
    """Needs Debian's python3-jsonschema."""

    def test_report_follows_its_schema_and_holds_every_path(self):
        import jsonschema
        # The fixture with line 4's return excluded by its marker.
        source = list(SOURCE)
        source[3] += "  // LCOV_EXCL_LINE"
        fx = Fixture(self, source_lines=source)
        out = fx.path("cov.json")
        result = vrcov("--root", fx.dir, "--json", out, fx.data(), env=dict(os.environ, SOURCE_DATE_EPOCH="7"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(SCHEMA) as f:
            schema = json.load(f)
        report = json.loads(read_file(out))
        jsonschema.validate(report, schema, cls=jsonschema.Draft202012Validator)
        self.assertEqual((report["format"], report["version"], report["timestamp"], report["root"], report["modes"]),
                         ("vrcov-report", 1, 7, fx.dir, "count"))
        (a,) = report["files"]
        self.assertEqual((a["path"], a["identity"], a["language"], a["counted"], a["sourceRead"]),
                         ("a.c", fx.identity, "C", True, True))
        # 8 of the 13 paths left (the excluded return is out), 4 of 7
        # outcomes, 2 of 3 functions.
        self.assertEqual((a["totals"]["paths"], a["totals"]["outcomes"], a["totals"]["functions"],
                          a["totals"]["excludedPaths"], a["totals"]["notCountedPaths"]),
                         ({"covered": 8, "total": 13}, {"covered": 4, "total": 7}, {"covered": 2, "total": 3}, 1, 1))
        self.assertEqual(report["totals"], a["totals"])
        self.assertEqual([(f["name"], f["line"], f["state"], f["entries"]) for f in a["functions"]],
                         [("helper", 1, "entered", 1), ("main", 7, "entered", 1), ("unused", 17, "not entered", 0)])
        decisions = {d["id"]: d for d in a["decisions"]}
        self.assertEqual((decisions[1]["kind"], decisions[1]["line"], decisions[1]["function"],
                          decisions[1]["condition"]), ("if", 2, "helper", "x > 0"))
        self.assertEqual([(o["kind"], o["count"], o["state"]) for o in decisions[1]["outcomes"]],
                         [("if-true", 1, "taken"), ("if-false", 0, "not taken")])
        self.assertEqual([(o["kind"], o["text"], o["line"], o["state"]) for o in decisions[3]["outcomes"]],
                         [("case", "1, 2", 12, "not taken"), ("case", "3", 13, "taken"),
                          ("default-implicit", "", 14, "not taken")])
        self.assertEqual((decisions[2]["kind"], [o["count"] for o in decisions[2]["outcomes"]]), ("while", [3, 1]))
        self.assertTrue(all(d["mcdc"] is None for d in a["decisions"]))
        paths = {(p["kind"], p["line"]): p for p in a["paths"]}
        self.assertEqual((paths[("return", 4)]["state"], paths[("return", 4)]["count"]), ("excluded", 0))
        self.assertEqual(paths[("if-true", 8)], {"kind": "if-true", "line": 8, "text": "not counted: a declaration",
                                                 "count": None, "state": "not counted",
                                                 "reason": "not counted: a declaration", "function": "main"})
        self.assertEqual(paths[("entry", 17)]["function"], "unused")
        self.assertEqual(a["exclusions"], [{"line": 4, "scope": "all", "reason": "LCOV_EXCL_LINE"}])
        self.assertNotIn(4, [l["line"] for l in a["lines"]])
        self.assertEqual({l["line"]: l["count"] for l in a["lines"]}[9], 4)


class Merge(unittest.TestCase):
    def test_two_shards_merge_to_the_file_of_one_run(self):
        d = tempfile.mkdtemp(prefix="vrcov-merge-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, "prog.c"), "w") as f:
            f.write(test_vrcov.PROGRAM)
        run = lambda *cmd, **kw: subprocess.run(cmd, cwd=d, capture_output=True, text=True, **kw)
        result = run(test_vrcov.VRINST, "prog.c", "-lang", "C", "-o", "out", "-batch")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = run("gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "out/prog.inst.c", "-o", "prog")
        self.assertEqual(result.returncode, 0, result.stderr)
        for data, args in [("one.data", ["0", "2"]), ("one.data", ["5", "-1"]),
                           ("a.data", ["0", "2"]), ("b.data", ["5", "-1"])]:
            result = run("./prog", *args, env=dict(os.environ, VRN_DATA=os.path.join(d, data)))
            self.assertEqual(result.returncode, 0, result.stderr)
        result = run(test_vrcov.VRCOV, "--merge-to", "merged.data", "a.data", "b.data")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertEqual(read_file(os.path.join(d, "merged.data")), read_file(os.path.join(d, "one.data")))
        # The merged file may be one of its inputs: the shards add up in it.
        result = run(test_vrcov.VRCOV, "--merge-to", "a.data", "a.data", "b.data")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read_file(os.path.join(d, "a.data")), read_file(os.path.join(d, "one.data")))

    def test_records_add_up_as_the_report_adds_them(self):
        fx = Fixture(self)
        top = 2**64 - 1
        other = "0123456789abcdef"  # an earlier instrumentation: the report sets it aside, the merge keeps it
        moved = fx.path("elsewhere/a.c.inst.vrnmap")  # the same file counted in another checkout
        shard1 = fx.data("1.data", [record_text(fx.identity, "count", fx.map, RUN),
                                    record_text(other, "flag", fx.map, [1, 0])])
        shard2 = fx.data("2.data", [record_text(fx.identity, "count", moved, [top] + [0] * 13),
                                    record_text(fx.identity, "count", fx.map, [top] + test_vrcov.RUN2[1:])])
        out = fx.path("all.data")
        # Named twice: read once, as the report reads it.
        result = vrcov("--merge-to", out, shard1, shard2, shard1)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "vrcov: %s: given more than once, read once\n" % shard1)
        summed = [top] + [a + b for a, b in zip(RUN[1:], test_vrcov.RUN2[1:])]
        self.assertEqual(read_file(out), "vrcov-data\t1\n" + "".join([
            record_text(fx.identity, "count", fx.map, summed), record_text(other, "flag", fx.map, [1, 0]),
            record_text(fx.identity, "count", moved, [top] + [0] * 13)]))
        both = vrcov("--lcov", fx.path("both.info"), shard1, shard2, cwd=fx.dir)
        merged = vrcov("--lcov", fx.path("merged.info"), out, cwd=fx.dir)
        self.assertEqual((merged.returncode, merged.stdout), (both.returncode, both.stdout))
        self.assertEqual(merged.returncode, 0, merged.stderr)
        self.assertEqual(read_file(fx.path("merged.info")), read_file(fx.path("both.info")))

    def test_what_the_report_refuses_is_refused_and_nothing_is_written(self):
        fx = Fixture(self)
        good = fx.data("good.data")
        out = fx.path("all.data")
        for records, message in [
                (["record\t%s\tcount\t2\t/m\n1 2\nend\t6\n" % fx.identity],
                 "bad.data:4: bad check: 6 does not agree with the counts (5)"),
                ([record_text(fx.identity, "count", fx.map, [0, 0])],
                 "bad.data:2: identity %s has 2 counts here but 14 in %s:2" % (fx.identity, good))]:
            with self.subTest(message=message):
                bad = fx.data("bad.data", records)
                result = vrcov("--merge-to", out, good, bad)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(out))
        result = vrcov("--merge-to", out, "--lcov", fx.path("x.info"), good)
        self.assertEqual(result.returncode, 3)
        self.assertIn("--merge-to writes a data file and reads no map", result.stderr)


# npm's cobertura-parse and the packages it loads, as npm would lay them out.
COBERTURA_PARSE = ["cobertura-parse@1.0.5", "xml2js@0.4.19", "sax@1.2.4", "xmlbuilder@9.0.7"]
PARSE_SCRIPT = """\
require("cobertura-parse").parseFile(process.argv[2], function (error, result) {
  if (error) { console.error(String(error)); process.exit(1); }
  console.log(JSON.stringify(result.map(function (c) {
    return {file: c.file, functions: [c.functions.found, c.functions.hit], lines: [c.lines.found, c.lines.hit],
            branches: [c.branches.found, c.branches.hit],
            heads: c.functions.details.map(function (f) { return [f.name, f.line, f.hit]; })};
  })));
});
"""


class CoberturaParse(unittest.TestCase):
    """npm's cobertura-parse, which throws on a method without a line (needs
    npm and the registry: behind VRINST_REAL_BUILDS)."""

    def test_reader_gets_the_figures(self):
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tools"))
        import npm_packages
        cache = os.path.join(os.path.expanduser("~"), ".cache", "vrinst-bench")
        fx = Fixture(self)
        data = fx.data(records=[record_text(fx.identity, "count", fx.map, RUN)] + add_b(fx))
        for package in COBERTURA_PARSE:
            unpacked = fx.path("unpacked/" + package)
            npm_packages.extract(npm_packages.fetch(cache, package), unpacked)
            os.makedirs(fx.path("node_modules"), exist_ok=True)
            os.rename(os.path.join(unpacked, "package"), fx.path("node_modules/" + package.rsplit("@", 1)[0]))
        fx.write("parse.js", PARSE_SCRIPT)
        result = vrcov("--root", fx.dir, "--maps", fx.path("maps"), "--cobertura", fx.path("cov.xml"), data)
        self.assertEqual(result.returncode, 0, result.stderr)
        result = subprocess.run(["node", "parse.js", "cov.xml"], cwd=fx.dir, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Per file as derived for the fixture: a.c's 3 functions (2
        # entered), 11 lines (7 ran), 7 outcomes (4 taken); src/b.c's one
        # function, never entered, on its one line.  A method's first line
        # is its head's, with its entry count.
        self.assertEqual(json.loads(result.stdout), [
            {"file": "a.c", "functions": [3, 2], "lines": [11, 7], "branches": [7, 4],
             "heads": [["helper", 1, 1], ["main", 7, 1], ["unused", 17, 0]]},
            {"file": "src/b.c", "functions": [1, 0], "lines": [1, 0], "branches": [0, 0],
             "heads": [["b", 1, 0]]}])


MCDC_PROGRAM = """\
#include <stdlib.h>

static int both(int a, int b) {
  if (a && b)
    return 1;
  return 0;
}

int main(int argc, char** argv) {
  int sum = 0;
  for (int i = 1; i + 1 < argc; i += 2)
    sum += both(atoi(argv[i]), atoi(argv[i + 1]));
  return sum == 1 ? 0 : 1;
}
"""


class JsonMcdc(unittest.TestCase):
    """Needs Debian's python3-jsonschema."""

    def test_decision_of_two_conditions_carries_its_vectors_and_pairs(self):
        import jsonschema
        d = tempfile.mkdtemp(prefix="vrcov-json-mcdc-")
        self.addCleanup(shutil.rmtree, d, True)
        with open(os.path.join(d, "p.c"), "w") as f:
            f.write(MCDC_PROGRAM)
        run = lambda *cmd, **kw: subprocess.run(cmd, cwd=d, capture_output=True, text=True, **kw)
        result = run(test_vrcov.VRINST, "p.c", "-lang", "C", "-o", "out", "-batch")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        result = run("gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "out/p.inst.c", "-o", "p")
        self.assertEqual(result.returncode, 0, result.stderr)
        # both(1, 1) and both(1, 0): a is never false, b is both ways with
        # a true, which shows b (unique cause: a the same, the outcome not).
        result = run("./p", "1", "1", "1", "0", env=dict(os.environ, VRN_DATA=os.path.join(d, "run.data")))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(SCHEMA) as f:
            schema = json.load(f)
        for criterion in ("unique-cause", "masking"):
            with self.subTest(criterion=criterion):
                result = run(test_vrcov.VRCOV, "--root", d, "--mcdc", criterion, "--json", "o.json", "run.data")
                self.assertEqual(result.returncode, 0, result.stderr)
                report = json.loads(read_file(os.path.join(d, "o.json")))
                jsonschema.validate(report, schema, cls=jsonschema.Draft202012Validator)
                decisions = {d["line"]: d for d in report["files"][0]["decisions"]}
                self.assertIsNone(decisions[11]["mcdc"])  # the for's one condition
                mcdc = decisions[4]["mcdc"]
                self.assertEqual((mcdc["criterion"], mcdc["structure"], mcdc["withVectors"]),
                                 (criterion, "(1&&2)", True))
                vectors = [(v["values"], v["outcome"], v["count"]) for v in mcdc["vectors"]]
                self.assertEqual(sorted(vectors), [("F-", False, 0), ("TF", False, 1), ("TT", True, 1)])
                a, b = mcdc["conditions"]
                self.assertEqual((a["text"], a["seenTrue"], a["seenFalse"], a["shown"], a["pair"]),
                                 ("a", True, False, False, None))
                self.assertEqual((b["text"], b["seenTrue"], b["seenFalse"], b["shown"]), ("b", True, True, True))
                self.assertEqual(sorted(mcdc["vectors"][i]["values"] for i in b["pair"]), ["TF", "TT"])


# The tool each group needs; a group whose tool is absent is skipped.
NEEDS = {"GcovrJson": "gcovr", "JaCoCo": "javac", "Json": "jsonschema", "JsonMcdc": "jsonschema",
         "CoberturaParse": "node"}


def main():
    args = sys.argv[1:]
    for option in ("--vrcov", "--vrinst"):
        if option in args:
            i = args.index(option)
            setattr(test_vrcov, option[2:].upper(), os.path.abspath(args[i + 1]))
            del args[i:i + 2]
    if test_vrcov.VRCOV is None:
        sys.exit("usage: ci_reports.py --vrcov PATH --vrinst PATH [TestGroup...]")
    for group in args:
        tool = NEEDS.get(group.split(".")[0])
        if group.split(".")[0] == "CoberturaParse" and os.environ.get("VRINST_REAL_BUILDS", "0") in ("", "0"):
            print("skipped: VRINST_REAL_BUILDS=1 runs it (it fetches npm packages)")
            sys.exit(77)
        if tool == "jsonschema":
            try:
                import jsonschema  # noqa: F401
            except ImportError:
                print("skipped: python3-jsonschema is not installed")
                sys.exit(77)
        elif tool and shutil.which(tool) is None:
            print("skipped: %s is not installed" % tool)
            sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + args, verbosity=1)


if __name__ == "__main__":
    main()
