#!/usr/bin/env python3
"""The counts of the kit against gcov's: one C program (tests/kit/cases/gcov)
with if, else-if, while, do-while, for and switch is run once instrumented by
vrinst and once built with gcc --coverage and read with gcov -b -c.  For
every decision of a single condition (if, while, do-while, for), the true and
false counts of the data file must be the two branch counts gcov gives on
that line (gcov does not say which branch is which, so they are compared as
a pair)."""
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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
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
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
