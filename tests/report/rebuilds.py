#!/usr/bin/env python3
"""Rebuilds and shards end to end: programs instrumented with the default
kit (by vrinst, and once through vrcc), built with -Werror, run, edited,
built and run again, or built in two checkouts and merged; vrcov's figures
checked against counts worked out by hand from the programs.

Run:  rebuilds.py --bin build/bin"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN = None

SIGN_V1 = """\
#include <stdio.h>
#include <stdlib.h>

static int sign(int x) {
  if (x < 0)
    return -1;
  return 1;
}

int main(int argc, char **argv) {
  int s = 0;
  for (int i = 1; i < argc; i++)
    s += sign(atoi(argv[i]));
  printf("%d\\n", s);
  return 0;
}
"""

# The edit: zero has a sign of its own (lines 7 and 8 are new).
SIGN_V2 = SIGN_V1.replace("    return -1;\n", "    return -1;\n  if (x == 0)\n    return 0;\n")

SIGN_JAVA_V1 = """\
public class Sign {
    static int sign(int x) {
        if (x < 0)
            return -1;
        return 1;
    }

    public static void main(String[] args) {
        int s = 0;
        for (String a : args)
            s += sign(Integer.parseInt(a));
        System.out.println(s);
    }
}
"""

SIGN_JAVA_V2 = SIGN_JAVA_V1.replace("            return -1;\n",
                                    "            return -1;\n        if (x == 0)\n            return 0;\n")

LIB = """\
int clamp(int v, int lo, int hi) {
  if (v < lo)
    return lo;
  if (v > hi)
    return hi;
  return v;
}
"""

MAIN = """\
#include <stdio.h>
#include <stdlib.h>
int clamp(int v, int lo, int hi);
int main(int argc, char **argv) {
  for (int i = 1; i < argc; i++)
    printf("%d\\n", clamp(atoi(argv[i]), 0, 10));
  return 0;
}
"""

CFLAGS = ["-std=c99", "-Wall", "-Wextra", "-Werror"]


def tool(name):
    return os.path.join(BIN, name)


def branches(lcov):
    """{(source, line): [taken, ...]} of an LCOV tracefile, in its order."""
    result, source = {}, None
    for line in lcov.splitlines():
        if line.startswith("SF:"):
            source = line[3:]
        elif line.startswith("BRDA:"):
            number, _, _, taken = line[5:].split(",")
            result.setdefault((source, int(number)), []).append(taken)
    return result


def uncovered(stdout):
    lines = stdout.splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith("Uncovered paths:"))
    out = []
    for line in lines[start + 1:]:
        if not line:
            break
        out.append(line)
    return lines[start], out


class Case(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vrcov-rebuilds-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def write(self, name, text):
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        with open(self.path(name), "w") as f:
            f.write(text)

    def run_ok(self, *cmd, cwd=None, env=None):
        result = subprocess.run(cmd, cwd=cwd or self.dir, capture_output=True, text=True,
                                env=dict(os.environ, **(env or {})))
        self.assertEqual(result.returncode, 0, "%s\n%s%s" % (" ".join(cmd), result.stdout, result.stderr))
        return result

    def vrcov(self, *args, status=0):
        result = subprocess.run([tool("vrcov")] + list(args), cwd=self.dir, capture_output=True, text=True)
        self.assertEqual(result.returncode, status, result.stdout + result.stderr)
        return result

    def report(self, *args):
        """vrcov's result and its LCOV branches (by source and line)."""
        info = self.path("out.info")
        result = self.vrcov("--root", self.dir, "--lcov", info, *args)
        with open(info) as f:
            return result, branches(f.read())


SET_ASIDE = "vrcov: set aside 1 record of counts made by earlier instrumentations of their files"


class EditRebuildRun(Case):
    def build_and_run(self, build, *args):
        build()
        data = {"VRN_DATA": self.path("vrcov.data")}
        return self.run_ok("./prog", *args, env=data).stdout

    def check_cycle(self, build):
        self.write("prog.c", SIGN_V1)
        self.assertEqual(self.build_and_run(build, "5"), "1\n")
        self.write("prog.c", SIGN_V2)
        self.assertEqual(self.build_and_run(build, "0", "-3"), "-1\n")

        # Only the second build's counts: sign entered twice, x < 0 once
        # each way, x == 0 true once; main's loop twice true, once false.
        result, brda = self.report("vrcov.data")
        self.assertEqual(result.stderr, SET_ASIDE + " (instrumented again since; --strict refuses them): vrcov.data:2\n")
        self.assertEqual(uncovered(result.stdout),
                         ("Uncovered paths: 2", ["prog.c:7: if false: x == 0", "prog.c:9: return not executed"]))
        self.assertEqual(brda, {("prog.c", 5): ["1", "1"], ("prog.c", 7): ["1", "0"], ("prog.c", 14): ["2", "1"]})
        self.vrcov("--strict", "vrcov.data", status=1)

        # A third run of the same build adds up: 7 is positive.
        self.assertEqual(self.build_and_run(lambda: None, "7"), "1\n")
        result, brda = self.report("vrcov.data")
        self.assertEqual(result.stderr.count("\n"), 1)
        self.assertIn("Uncovered paths: none", result.stdout)
        self.assertEqual(brda, {("prog.c", 5): ["1", "2"], ("prog.c", 7): ["1", "1"], ("prog.c", 14): ["3", "2"]})

        # Edited again, not built: the source is said to have changed, and
        # the marker of the edit excludes nothing.
        self.write("prog.c", SIGN_V2.replace("  if (x == 0)\n", "  if (x == 0) // LCOV_EXCL_LINE\n"))
        result = self.vrcov("--root", self.dir, "vrcov.data")
        self.assertIn(self.path("prog.c") + ": the source changed since it was instrumented", result.stderr)
        # (Five statement lines in each function, all run.)
        self.assertRegex(result.stdout, r"TOTAL +2/2 +12/12 +100\.0% +10/10 +0\n")

    def test_with_vrinst(self):
        def build():
            self.run_ok(tool("vrinst"), "prog.c", "-lang", "C", "-o", "out", "-suffix", '""', "-batch")
            self.run_ok("gcc", *CFLAGS, "out/prog.c", "-o", "prog")
        self.check_cycle(build)

    def test_with_vrcc(self):
        def build():
            self.run_ok(tool("vrcc"), "gcc", *CFLAGS, "prog.c", "-o", "prog", env={"VRN_CC_DIR": self.path("cc")})
        self.check_cycle(build)


    @unittest.skipIf(shutil.which("javac") is None, "no JDK")
    def test_java(self):
        # The Java copy's writer keeps the earlier build's record as the C
        # runtime does; the second run gives sign 0 and -3.
        self.write("Sign.java", SIGN_JAVA_V1)
        for text, args, printed in [(SIGN_JAVA_V1, ["5"], "1\n"), (SIGN_JAVA_V2, ["0", "-3"], "-1\n")]:
            self.write("Sign.java", text)
            self.run_ok(tool("vrinst"), "Sign.java", "-lang", "Java", "-o", "inst", "-suffix", '""', "-batch")
            self.run_ok("javac", "-Xlint:all", "-Werror", "-d", "classes", "inst/Sign.java")
            out = self.run_ok("java", "-cp", "classes", "Sign", *args, env={"VRN_DATA": self.path("vrcov.data")})
            self.assertEqual(out.stdout, printed)
        result, brda = self.report("vrcov.data")
        self.assertTrue(result.stderr.startswith(SET_ASIDE), result.stderr)
        self.assertEqual(uncovered(result.stdout),
                         ("Uncovered paths: 2", ["Sign.java:5: if false: x == 0", "Sign.java:7: return not executed"]))
        self.assertEqual(brda[("Sign.java", 3)], ["1", "1"])


class Shards(Case):
    """The same sources in two checkouts, each instrumented with its maps in
    a directory of its own (whose names hold a key made of the paths),
    built and run."""

    def build_shard(self, name, *args, vrcc=False):
        root = self.path(name)
        self.write(name + "/src/lib.c", LIB)
        self.write(name + "/src/main.c", MAIN)
        env = {"VRN_MAP_DIR": os.path.join(root, "maps")}
        if vrcc:
            # Each checkout's private directory of its own.
            env = dict(env, VRN_CC_DIR=os.path.join(root, "cc"))
            self.run_ok(tool("vrcc"), "gcc", *CFLAGS, "src/main.c", "src/lib.c", "-o", "prog", cwd=root, env=env)
        else:
            self.run_ok(tool("vrinst"), "src/main.c", "src/lib.c", "-lang", "C", "-o", "cov", "-suffix", '""',
                        "-batch", cwd=root, env=env)
            self.run_ok("gcc", *CFLAGS, "cov/main.c", "cov/lib.c", "-o", "prog", cwd=root)
        self.run_ok("./prog", *args, cwd=root, env={"VRN_DATA": os.path.join(root, "vrcov.data")})
        return os.path.join(root, "vrcov.data")

    def check_merged(self, result, brda, root):
        # -5, then 20 and 3: clamp entered three times, each of its
        # outcomes taken; main's loop true three times, false twice.
        self.assertEqual(result.stderr, "")
        self.assertIn("Uncovered paths: none", result.stdout)
        self.assertEqual(brda, {(root + "/src/lib.c", 2): ["1", "2"], (root + "/src/lib.c", 4): ["1", "1"],
                                (root + "/src/main.c", 5): ["3", "2"]})
        # (The five statement lines of clamp and the three of main.)
        self.assertRegex(result.stdout, r"TOTAL +2/2 +12/12 +100\.0% +8/8 +0\n")

    def test_two_checkouts_merge_by_addition(self):
        one = self.build_shard("shard1", "-5")
        two = self.build_shard("shard2", "20", "3")
        self.assertNotEqual(sorted(os.listdir(self.path("shard1", "maps"))), sorted(os.listdir(self.path("shard2", "maps"))))
        result, brda = self.report(one, two)
        self.check_merged(result, brda, "shard1")

        # The second checkout gone (its data came from another machine):
        # its records are added to the first's all the same, and alone they
        # find their maps under --maps by their identity.
        shutil.move(two, self.path("two.data"))
        shutil.rmtree(self.path("shard2"))
        result, brda = self.report(one, self.path("two.data"))
        self.check_merged(result, brda, "shard1")
        result = self.vrcov(self.path("two.data"), status=1)
        self.assertIn("does not exist (--maps DIR looks for it elsewhere", result.stderr)
        result, brda = self.report("--maps", self.path("shard1", "maps"), self.path("two.data"))
        self.assertEqual(brda[("shard1/src/lib.c", 2)], ["0", "2"])
        self.assertEqual(brda[("shard1/src/main.c", 5)], ["2", "1"])


    def test_two_checkouts_built_through_vrcc(self):
        one = self.build_shard("shard1", "-5", vrcc=True)
        two = self.build_shard("shard2", "20", "3", vrcc=True)
        result, brda = self.report(one, two)
        self.check_merged(result, brda, "shard1")


def main():
    global BIN
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args, rest = parser.parse_known_args()
    BIN = os.path.abspath(args.bin)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
