#!/usr/bin/env python3
"""The counts of the kit against gcov's: one C program (tests/kit/cases/gcov)
with if, else-if, while, do-while, for and switch is run once instrumented by
vrinst and once built with gcc --coverage and read with gcov -b -c.  For
every decision of a single condition (if, while, do-while, for), the true and
false counts of the data file must be the two branch counts gcov gives on
that line (gcov does not say which branch is which, so they are compared as
a pair).

The statement lines too: the count of every line in vrcov's LCOV file must
be gcov's on at least 99 % of the lines both report,
over that program, the C paths case, the C++ case (its two units; the
header's counts are those of both, gcov's of one) run as the end-to-end
test runs them, a C++ program of paths that join and leave (lines.cpp) and
a C program of loop heads over several lines and endless loops (heads.c)
and one of macros that return, break or hold case labels (macros.c), whose
every count must also be the one worked out by hand, and the README's
example (examples/calc.c)."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases", "gcov", "gcov_check.c")
ARGS = ["95", "80", "51", "12", "7", "-3", "100", "27", "3"]


def gcov_branches(work):
    """{line: [branch counts]} from gcov -b -c of the program built with --coverage."""
    shutil.copy(SOURCE, work)
    subprocess.run(["gcc", "--coverage", "-O0", "-c", "gcov_check.c", "-o", "gcov_check.o"], cwd=work, check=True)
    subprocess.run(["gcc", "--coverage", "gcov_check.o", "-o", "prog"], cwd=work, check=True)
    subprocess.run(["./prog"] + ARGS, cwd=work, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["gcov", "-b", "-c", "gcov_check.c"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    branches, line = {}, None
    with open(os.path.join(work, "gcov_check.c.gcov")) as f:
        for text in f:
            m = re.match(r"\s*[^:]+:\s*(\d+):", text)
            if m:
                line = int(m.group(1))
                continue
            m = re.match(r"branch\s+\d+\s+taken\s+(\d+)", text)
            if m:
                branches.setdefault(line, []).append(int(m.group(1)))
    return branches


def kit_decisions(vrinst, work):
    """{line: (kind, true count, false count)} of the single-condition decisions."""
    kitlib.instrument(vrinst, [SOURCE], os.path.join(work, "inst"), "C")
    exe = os.path.join(work, "copy")
    subprocess.run(["gcc", "-Wall", "-Wextra", "-Werror", "-o", exe, os.path.join(work, "inst", "gcov_check.c")],
                   check=True)
    data = os.path.join(work, "vrcov.data")
    subprocess.run([exe] + ARGS, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, VRN_DATA=data))
    (_, _, map_path, counts), = kitlib.read_data(data)
    outcomes = {}
    for p in kitlib.read_map(map_path)["probes"]:
        kind, _, outcome = p["kind"].partition("-")
        if kind in ("if", "while", "do", "for") and not re.search(r"&&|\|\||\?", p["text"]):
            outcomes.setdefault((p["decision"], p["line"], kind), {})[outcome] = counts[p["counter"]]
    return {line: (kind, o["true"], o["false"]) for (_, line, kind), o in outcomes.items()}


# Every line count of heads.c run with "4", worked out from the program:
# main calls sum_to(4) twice (k = 6, then 12 > 10 ends the while (1) loop),
# and first_over twice (values[1] > 4 in its second turn, values[0] > 0 in
# its first).  The head of a for whose condition stands on the next line
# counts the entries (10), the condition's line its evaluations (11: five
# per call); one whose condition begins on its line its evaluations (14).
# A declaration without initializer (9) runs nothing and has no count.
# An endless loop's head (23, 35) evaluates nothing and, like a do, has no
# count (nor has it in gcov, whose count there, where the body declares a
# variable, is the jump back at the end of a turn).  gcov counts line 14 at the loop's entries only: it puts the
# condition on the line of its operator, 15.
HEADS_LINES = {
    6: 2, 8: 2, 10: 2, 11: 10, 13: 8, 14: 10, 16: 8, 17: 2,
    20: 2, 22: 2, 24: 3, 25: 2, 26: 1,
    30: 1, 32: 1, 33: 1, 34: 1, 36: 2, 37: 2, 38: 1, 40: 1, 41: 1,
}

# Every line count of macros.c (its lines less the three of its heading):
# parse("1x2", 5) goes round three times and returns 2, parse("12345", 2)
# returns -1 from NEED in its third turn, sum(4) adds 0..3.  After NEED,
# which may return, the path has no count that vrinst knows (left--, the
# switch it reaches, s++ after the switch, which DIGIT_CASES may leave by
# its break), nor has DIGIT_CASES' own line; the while loop's exits are
# unknown too, so the return after it is counted by its own counter.  A
# macro whose break belongs to a loop of its own (LOOP_SUM) changes no
# path; gcov counts that loop's turns on its line.
MACROS_LINES = {line + 3: count for line, count in {
    12: 2, 14: 2, 15: 2, 16: 7, 17: 6, 21: 1, 22: 1, 23: 1, 24: 0, 27: 1,
    30: 1, 32: 1, 33: 1, 34: 1, 35: 1, 36: 1, 39: 1, 41: 1, 42: 1}.items()}

# (sources, language, compiler, runs: [(arguments, input)], the line counts
# worked out by hand or None, the lines whose gcov count docs/coverage.md
# explains as gcov's own) of the cases whose line counts are compared; the
# first source is the file compared (the others are built with it).
CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINE_CASES = [
    ([SOURCE], "C", "gcc", [(ARGS, "")], None, ()),
    ([os.path.join(CASES, "c_paths", "paths.c")], "C", "gcc", [(["3", "-2", "0", "7"], ""), (["1"], "")], None, ()),
    ([os.path.join(CASES, "cxx_hard", name) for name in ("main.cpp", "helper.cpp")], "C++", "g++ -std=c++17",
     [([], "4 -1 2000 7 1\n")], None, ()),
    ([os.path.join(CASES, "gcov", "lines.cpp")], "C++", "g++ -std=c++17", [([], "")], None, ()),
    ([os.path.join(CASES, "gcov", "heads.c")], "C", "gcc", [(["4"], "")], HEADS_LINES, (14,)),
    ([os.path.join(CASES, "gcov", "macros.c")], "C", "gcc", [([], "")], MACROS_LINES, (36,)),
    # The README's example, on the inputs of its demo that exit with 0:
    # function heads whose brace stands on the next line, declarations
    # without initializers.
    ([os.path.join(REPO, "examples", "calc.c")], "C", "gcc",
     [(args.split(), "") for args in ("3 4 + 2 x", "7 2 / 2 ^", "5 dup x neg", "9 4 swap - 10 %")], None, ()),
]


def gcov_lines(work, sources, compiler, runs):
    """{(source name, line): count} of the lines gcov reports."""
    for src in sources:
        shutil.copy(src, work)
    names = [os.path.basename(s) for s in sources]
    header = os.path.join(os.path.dirname(sources[0]), "shape.h")
    if os.path.exists(header):
        shutil.copy(header, work)
    subprocess.run(compiler.split() + ["--coverage", "-O0", "-o", "prog"] + names, cwd=work, check=True)
    for args, text in runs:
        subprocess.run(["./prog"] + args, cwd=work, check=True, input=text, text=True, stdout=subprocess.DEVNULL)
    gcdas = [n for n in os.listdir(work) if n.endswith(".gcda")]
    subprocess.run(["gcov"] + gcdas, cwd=work, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    counts = {}
    for name in names:
        with open(os.path.join(work, name + ".gcov")) as f:
            for text in f:
                m = re.match(r"\s*([0-9]+|#####|=====)\*?:\s*(\d+):", text)
                if m:
                    counts[(name, int(m.group(2)))] = 0 if m.group(1) in ("#####", "=====") else int(m.group(1))
    return counts


def kit_lines(vrinst, vrcov, work, sources, language, compiler, runs):
    """{(source name, line): count} of the DA records of vrcov's LCOV file."""
    inst = os.path.join(work, "inst")
    extra = [os.path.join(os.path.dirname(sources[0]), "shape.h")]
    kitlib.instrument(vrinst, sources + [h for h in extra if os.path.exists(h)], inst, language)
    exe = os.path.join(work, "copy")
    copies = [os.path.join(inst, os.path.basename(s)) for s in sources]
    subprocess.run(compiler.split() + ["-Wall", "-Wextra", "-Werror", "-I", inst, "-o", exe] + copies, check=True)
    data = os.path.join(work, "vrcov.data")
    for args, text in runs:
        subprocess.run([exe] + args, check=True, input=text, text=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, VRN_DATA=data))
    info = os.path.join(work, "cov.info")
    subprocess.run([vrcov, "--quiet", "--root", os.path.dirname(sources[0]), "--lcov", info, data], check=True)
    return kitlib.lcov_counts(info)


def compare_lines(vrinst, vrcov):
    """Prints the lines whose counts differ; returns (lines compared, differing)."""
    compared = differing = 0
    for sources, language, compiler, runs, expected, gcovs_own in LINE_CASES:
        work = tempfile.mkdtemp(prefix="vrinst-kit-gcov-lines-")
        try:
            os.makedirs(os.path.join(work, "gcov"))
            theirs = gcov_lines(os.path.join(work, "gcov"), sources, compiler, runs)
            ours = kit_lines(vrinst, vrcov, work, sources, language, compiler, runs)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        if expected is not None:
            name = os.path.basename(sources[0])
            found = {line: count for (file, line), count in ours.items() if file == name}
            if found != expected:
                differing += 1
                print("FAIL %s: vrcov's line counts %s, by hand %s" % (name, found, expected))
        both = sorted(k for k in set(theirs) & set(ours) if k[1] not in gcovs_own)
        compared += len(both)
        for key in both:
            if theirs[key] != ours[key]:
                differing += 1
                print("differ %s:%d: vrinst %d, gcov %d" % (key[0], key[1], ours[key], theirs[key]))
    return compared, differing


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--vrcov", required=True)
    opts = parser.parse_args()
    if not shutil.which("gcov"):
        print("gcov not found: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="vrinst-kit-gcov-")
    try:
        gcov_dir = os.path.join(work, "gcov")
        os.makedirs(gcov_dir)
        branches = gcov_branches(gcov_dir)
        decisions = kit_decisions(os.path.abspath(opts.binary), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failed = 0
    for line, (kind, t, f) in sorted(decisions.items()):
        theirs = branches.get(line, [])
        same = sorted(theirs) == sorted([t, f])
        failed += 0 if same else 1
        print("%s line %d %s: vrinst true %d false %d, gcov %s" % ("ok  " if same else "FAIL", line, kind, t, f, theirs))
    kinds = {kind for kind, _, _ in decisions.values()}
    if kinds != {"if", "while", "do", "for"}:
        print("FAIL the program lacks a kind of decision: %s" % sorted(kinds))
        failed += 1
    print("gcov cross-check: %d decisions, %d differ" % (len(decisions), failed))
    compared, differing = compare_lines(os.path.abspath(opts.binary), os.path.abspath(opts.vrcov))
    print("gcov line counts: %d lines, %d differ" % (compared, differing))
    if compared < 90 or differing * 100 > compared:
        print("FAIL fewer than 99 % of the lines agree with gcov (or too few lines compared)")
        failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
