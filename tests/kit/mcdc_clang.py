#!/usr/bin/env python3
"""MC/DC against clang's: the C program of tests/kit/cases/mcdc built once
through vrinst and once with clang 19's -fcoverage-mcdc, run with the same
arguments; for every decision both report, the conditions shown (unique
cause, the default of both) must be the same.  clang 19 leaves out the
decisions with a negated group of conditions (!(a || b), !(d && e)): they
are named below, so that a change on either side is seen.  Skipped (77)
without clang-19, llvm-profdata-19 and llvm-cov-19 (Debian's clang-19,
llvm-19, libclang-rt-19-dev)."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402
import mcdc  # noqa: E402

# The markers of the decisions clang 19 does not report.
CLANG_LEAVES_OUT = {"five", "six"}


def clang_shown(source, work, args):
    """{line: (number of conditions, {conditions shown})} of llvm-cov's report."""
    exe = os.path.join(work, "clang")
    subprocess.run(["clang-19", "-fprofile-instr-generate", "-fcoverage-mapping", "-fcoverage-mcdc", "-o", exe,
                    source], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    raw = os.path.join(work, "clang.profraw")
    subprocess.run([exe] + args, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, LLVM_PROFILE_FILE=raw))
    data = os.path.join(work, "clang.profdata")
    subprocess.run(["llvm-profdata-19", "merge", "-o", data, raw], check=True)
    show = subprocess.run(["llvm-cov-19", "show", exe, "-instr-profile=" + data, "-show-mcdc"], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    result, line = {}, None
    for text in show.split("\n"):
        m = re.search(r"MC/DC Decision Region \((\d+):\d+\)", text)
        if m:
            line = int(m.group(1))
            result[line] = (0, set())
            continue
        m = re.search(r"Number of Conditions: (\d+)", text)
        if m and line is not None:
            result[line] = (int(m.group(1)), result[line][1])
        m = re.search(r"C(\d+)-Pair: covered", text)
        if m and line is not None:
            result[line][1].add(int(m.group(1)))
    return result


def vrinst_shown(vrinst, vrcov, source, work, args):
    """The same of vrcov's report: every decision of the map, less the
    conditions it lists as not shown."""
    inst = os.path.join(work, "inst")
    kitlib.instrument(vrinst, [source], inst, "C")
    exe = os.path.join(work, "copy")
    subprocess.run(["gcc", "-o", exe, os.path.join(inst, os.path.basename(source))], check=True)
    data = os.path.join(work, "vrcov.data")
    subprocess.run([exe] + args, check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, VRN_DATA=data))
    report = subprocess.run([vrcov, data], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    m = kitlib.read_map(os.path.join(inst, os.path.basename(source) + ".vrnmap"))
    result = {d["line"]: (len(d["conditions"]), set(range(1, len(d["conditions"]) + 1))) for d in m["mcdc"]}
    for line in report.split("\n"):
        hit = re.match(re.escape(source) + r":(\d+): MC/DC condition (\d+) of \d+ not shown: ", line)
        if hit:
            result[int(hit.group(1))][1].discard(int(hit.group(2)))
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--vrcov", required=True)
    args = parser.parse_args()
    if not all(shutil.which(t) for t in ("clang-19", "llvm-profdata-19", "llvm-cov-19")):
        print("skipped: clang-19, llvm-profdata-19 or llvm-cov-19 is missing")
        return 77
    source = os.path.join(mcdc.CASE_DIR, "mcdc.c")
    tags = kitlib.markers(source)
    problems = []
    with tempfile.TemporaryDirectory(prefix="vrinst-mcdc-clang-") as work:
        theirs = clang_shown(source, work, mcdc.C_ARGS)
        ours = vrinst_shown(args.binary, args.vrcov, source, work, mcdc.C_ARGS)
    for tag, line in sorted(tags.items()):
        if tag in CLANG_LEAVES_OUT:
            if line in theirs:
                problems.append("%s (line %d): clang now reports it: %s" % (tag, line, theirs[line]))
            continue
        if line not in theirs or line not in ours:
            problems.append("%s (line %d): clang %s, vrinst %s" % (tag, line, theirs.get(line), ours.get(line)))
        elif theirs[line] != ours[line]:
            problems.append("%s (line %d): clang shows %s, vrinst %s" % (tag, line, theirs[line], ours[line]))
        else:
            print("ok   %s: %d conditions, shown %s" % (tag, ours[line][0], sorted(ours[line][1])))
    for p in problems:
        print("FAIL " + p)
    print("%d passed, %d failed" % (len(tags) - len(CLANG_LEAVES_OUT) - len(problems), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
