#!/usr/bin/env python3
"""The kit's map through its temporary files: a file large enough that the
records go to files before the end gives a whole map whose identity is the
one docs/coverage-files.md defines, a file that fails or is given up
leaves no temporary file of the kit behind, and the map of deeply nested
classes grows linearly with their nesting."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

import kitlib

# Enough functions that the records reach their temporary files several
# times over before the file ends.
FUNCTIONS = 3000


def big_source(path, tail=b""):
    """`tail` ends each condition: bytes of the source as they stand."""
    with open(path, "wb") as f:
        for i in range(FUNCTIONS):
            f.write(b"int f%d(int a, const char *s)\n{\n    if (a > %d%s) return 1;\n    return 0;\n}\n" % (i, i, tail))


def leftovers(directory):
    """Files of the directory other than the copy and its map."""
    return sorted(n for n in os.listdir(directory) if not re.fullmatch(r"[a-z]+\.c(\.vrnmap)?", n))


# The identity's checksums take the map's bytes: a character of a UTF-8
# source (\u00e9) and a byte that is no UTF-8 (\xe9, written to the map as
# \u00e9) count alike.  `tail` ends every condition; `label` names the run's
# folder.
def check_big(vrinst, work, tail=b"", label="big"):
    problems = []
    src = os.path.join(work, "big.c")
    big_source(src, tail)
    out = os.path.join(work, label)
    kitlib.instrument(vrinst, [src], out, "c")
    map_path = os.path.join(out, "big.c.vrnmap")
    with open(map_path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    head = dict(line.split("\t", 1) for line in lines[:10])
    body = [line for line in lines[10:]
            if line.startswith(("function\t", "probe\t", "parts\t", "line\t", "bind\t", "mcdc\t", "vector\t"))]
    functions = [line for line in body if line.startswith("function\t")]
    probes = [line for line in body if line.startswith("probe\t")]
    # A tail of `&& ...` makes each if a decision of two conditions: its
    # mcdc record and its three vectors (TT, TF, F-), a counter each.
    vectors = [line for line in body if line.startswith("vector\t")]
    two = tail.startswith(b" &&")
    # Every function record before every probe and line record, numbered in order.
    if body[:len(functions)] != functions:
        problems.append("function records are mixed with the others")
    if [int(line.split("\t")[1]) for line in functions] != list(range(FUNCTIONS)):
        problems.append("function records are not 0 .. %d in order" % (FUNCTIONS - 1))
    # Each function: its entry, the if's two outcomes, two returns.
    counters = sorted(int(line.split("\t")[1]) for line in probes + vectors)
    n = (8 if two else 5) * FUNCTIONS
    if counters != list(range(n)) or head["counters"] != str(n) or len(vectors) != (3 * FUNCTIONS if two else 0):
        problems.append("counters are not 0 .. N-1, each once, with N in the header")
    end = "end\t%d\t%d" % (FUNCTIONS, 5 * FUNCTIONS) + ("\t0\t%d" % (4 * FUNCTIONS) if two else "")
    if lines[10 + len(body)] != end:
        problems.append("end record: %r" % lines[10 + len(body)])
    with open(src, "rb") as f:
        content = f.read()
    digest = "%08x%08x" % (zlib.crc32(content), zlib.adler32(content))
    if head["digest"] != digest:
        problems.append("%s: digest %s, computed from the source %s" % (label, head["digest"], digest))
    seed = "%s\nC\ncount\nbig.c\n" % digest + "".join(line + "\n" for line in body)
    seed = seed.encode("utf-8")
    identity = "%08x%08x" % (zlib.crc32(seed), zlib.adler32(seed))
    if head["identity"] != identity:
        problems.append("%s: identity %s, computed from the records %s" % (label, head["identity"], identity))
    if tail and not any("\u00e9\u00e9" in line for line in probes):
        problems.append("%s: the condition's text is not in the map" % label)
    if two and not all(line.endswith('*s != "\u00e9\u00e9"') for line in body if line.startswith("mcdc\t")):
        problems.append("%s: the condition's text is not in the map" % label)
    if leftovers(out):
        problems.append("left behind: %s" % leftovers(out))
    return problems


# Probe files that load the kit and then fail a file in one way or another;
# the big file has put its records in files by then.
FAILURES = [
    ("error at the file end", "proc FileEnd {} { error boom }"),
    ("exit at the file end", "proc FileEnd {} { exit 3 }"),
    ("exit in a condition", "rename Condition vrn_condition\n"
                            "proc Condition {args} { if {[incr ::n] == 2000} { exit 4 }; vrn_condition {*}$args }"),
]


def check_failures(vrinst, work):
    problems = []
    src = os.path.join(work, "big.c")
    for i, (label, tail) in enumerate(FAILURES):
        probes = os.path.join(work, "fail%d.tcl" % i)
        with open(probes, "w") as f:
            f.write("source {%s}\n%s\n" % (os.path.join(kitlib.UTIL, "vrn_inst.tcl"), tail))
        out = os.path.join(work, "fail%d" % i)
        os.mkdir(out)
        subprocess.run([vrinst, "-batch", "-lang", "c", "-tcl", probes, "-suffix", '""', "-o", out, src],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if leftovers(out) or os.path.exists(os.path.join(out, "big.c.vrnmap")):
            problems.append("%s: left behind %s" % (label, os.listdir(out)))
    return problems


# C conditions, each alone on its line, and the reason its two records give
# (None: counted).  A true constant stays as it is: a nonzero integer literal
# (decimal or hexadecimal, with suffixes) or true, in parentheses and blanks.
CONDITIONS = [
    ("while (1)", "constant condition"),
    ("while ( (1) )", "constant condition"),
    ("while (0x1F)", "constant condition"),
    ("while (0XAB)", "constant condition"),
    ("while (0x0ful)", "constant condition"),
    ("if (42uL)", "constant condition"),
    ("while (true)", "constant condition"),
    ("while (\t7 )", "constant condition"),
    ("for (;;)", "the loop has no condition"),
    ("if (0)", None),
    ("if (0x0)", None),
    ("if (-1)", None),
    ("if (1 - 1)", None),
    ("if (1 > 0)", None),
    ("if (truex)", None),
    ("if (t)", None),
    ("if (n_1)", None),
]


def check_conditions(vrinst, work):
    problems = []
    src = os.path.join(work, "conds.c")
    with open(src, "w") as f:
        f.write("int true, truex, t, n_1;\nvoid f(void)\n{\n")
        for text, _ in CONDITIONS:
            f.write("    %s { break; }\n" % text.replace("\\t", "\t"))
        f.write("}\n")
    out = os.path.join(work, "conds")
    kitlib.instrument(vrinst, [src], out, "c")
    with open(os.path.join(out, "conds.c.vrnmap"), encoding="utf-8") as f:
        records = [line.split("\t") for line in f.read().split("\n") if line.startswith("probe\t")]
    for number, (text, reason) in enumerate(CONDITIONS, 4):
        outcomes = [r for r in records if r[4] == str(number) and r[5] != "entry"]
        got = [(r[1] == "-1", r[6]) for r in outcomes]
        want = [(True, reason)] * 2 if reason else [(False, r[6]) for r in outcomes]
        if len(outcomes) != 2 or got != want:
            problems.append("%s: records %s" % (text, outcomes))
    return problems


def nested_anonymous(depth):
    """A Java class whose method returns `depth` anonymous classes, one
    inside the other's method."""
    return ("class A {\n  Object f() {\n    return "
            + "new Runnable() { public void run() { Object o = " * depth + "null;" + " } }" * depth
            + ";\n  }\n}\n")


# The map grows linearly with the nesting of classes (each method's name
# would otherwise repeat all its enclosing classes), and still tells every
# method from the others.
def check_nesting(vrinst, work):
    problems = []
    sizes = {}
    for depth in (500, 1000):
        src = os.path.join(work, "nest%d" % depth, "A.java")
        os.makedirs(os.path.dirname(src))
        with open(src, "w") as f:
            f.write(nested_anonymous(depth))
        out = os.path.join(work, "nest%d" % depth, "out")
        kitlib.instrument(vrinst, [src], out, "java")
        with open(os.path.join(out, "A.java.vrnmap"), encoding="utf-8") as f:
            text = f.read()
        sizes[depth] = len(text)
        names = [line.split("\t")[3] for line in text.split("\n") if line.startswith("function\t")]
        if len(names) != depth + 1 or len(set(names)) != len(names):
            problems.append("nesting %d: %d functions, %d names" % (depth, len(names), len(set(names))))
        deepest = "A::(%d more)%s::run" % (depth - 5, "::anonymous_Runnable" * 5)
        if names[-1] != deepest:
            problems.append("nesting %d: the deepest method is named %r, not %r" % (depth, names[-1][:300], deepest))
    if sizes[1000] > 2.1 * sizes[500]:
        problems.append("the map grows faster than the nesting: %s" % sizes)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    opts = parser.parse_args()
    vrinst = os.path.abspath(opts.binary)
    work = tempfile.mkdtemp(prefix="vrinst-kit-maps-")
    try:
        problems = (check_big(vrinst, work) + check_big(vrinst, work, b' && *s != "\xc3\xa9\xc3\xa9"', "big_utf")
                    + check_big(vrinst, work, b' && *s != "\xe9\xe9"', "big_latin")
                    + check_failures(vrinst, work) + check_conditions(vrinst, work) + check_nesting(vrinst, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        print("FAIL " + p)
    print("kit map files: %s" % ("failed" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
