#!/usr/bin/env python3
"""Count and atomic mode under threads (tests/kit/cases/threads): each thread
counts in counters of its own, and no count is lost or counted twice however the
thread ends.  8 threads call hit() N times each (N / 2 of the calls take
its if), in C and in C++, built with -Werror:

- joined; ended by pthread_exit; cancelled while they wait: 8 N calls;
- detached and still running (waiting) when the program ends: the end
  writes what they counted, 8 N;
- an early vrn_write_counts() while they wait, then N calls more each: 16 N
  in all, each call once;
- a fork while they wait, the child making 3 calls of its own: 8 N + 3,
  none of the threads' calls twice;
- a shared library closed while its threads still wait (the program itself
  not instrumented): the close writes their 8 N calls, and the threads end
  after it without harm.

All but the fork run again under ThreadSanitizer where gcc has it (under
it a thread's count is a relaxed atomic store, so that an early write or
the end reading a running thread's counters is no race)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402

CASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases", "threads")
THREADS = 8
N = 1000
WARNINGS = ["-Wall", "-Wextra", "-Werror"]


def hit_counts(data, source, function, tag):
    """(entries, true, false) of function's if marked tag."""
    got = kitlib.counts_by_place(data, {os.path.basename(source): source})
    name = os.path.basename(source)
    return (sum(got.get((name, "fn " + function, "entry"), [0])), sum(got.get((name, tag, "if-true"), [0])),
            sum(got.get((name, tag, "if-false"), [0])))


def calls(n):
    return (n, (n + 1) // 2, n // 2)


def check_program(exe, label, cases, work):
    problems = []
    source = os.path.join(CASE, "threads.c")
    for mode, want in cases:
        data = os.path.join(work, "%s_%s.data" % (label, mode))
        run = subprocess.run([exe, mode, str(N)], env=dict(os.environ, VRN_DATA=data), stderr=subprocess.PIPE,
                             text=True, timeout=120)
        if run.returncode != 0 or run.stderr:
            problems.append("%s %s: status %d\n%s" % (label, mode, run.returncode, run.stderr))
            continue
        got = hit_counts(data, source, "hit", "even")
        if got != want:
            problems.append("%s %s: hit() counted (entries, true, false) %s, expected %s" % (label, mode, got, want))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    opts = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vrinst-kit-threads-")
    problems = []
    try:
        vrinst = os.path.abspath(opts.binary)
        inst = os.path.join(work, "inst")
        kitlib.instrument(vrinst, [os.path.join(CASE, "threads.c")], inst, "C")
        kitlib.instrument(vrinst, [os.path.join(CASE, "lib.c")], inst, "C")
        kitlib.instrument(vrinst, [os.path.join(CASE, "threads.c")], inst + "_atomic", "C", mode="atomic")
        copy = os.path.join(inst, "threads.c")
        all_cases = [("join", calls(THREADS * N)), ("exit", calls(THREADS * N)), ("cancel", calls(THREADS * N)),
                     ("detached", calls(THREADS * N)), ("early", calls(2 * THREADS * N)),
                     ("fork", tuple(a + b for a, b in zip(calls(THREADS * N), (3, 2, 1))))]
        for label, argv, source in (("C", ["gcc", "-std=gnu99"], copy),
                                    ("C++", ["g++", "-x", "c++", "-std=c++20"], copy),
                                    ("C atomic", ["gcc", "-std=gnu99"], os.path.join(inst + "_atomic", "threads.c")),
                                    ("C++ atomic", ["g++", "-x", "c++", "-std=c++20"],
                                     os.path.join(inst + "_atomic", "threads.c"))):
            exe = os.path.join(work, "threads_" + label.replace("+", "p").replace(" ", "_"))
            subprocess.run(argv + ["-O2"] + WARNINGS + [source, "-x", "none", "-pthread", "-o", exe], check=True)
            problems += check_program(exe, label, all_cases, work)
        for label, compiler in (("C", ["gcc", "-std=gnu99"]), ("C++", ["g++", "-x", "c++", "-std=c++20"])):
            tsan = os.path.join(work, "threads_tsan_" + label.replace("+", "p"))
            if subprocess.run(compiler + ["-O1", "-fsanitize=thread"] + WARNINGS + [copy, "-x", "none", "-pthread",
                                                                                    "-o", tsan]).returncode == 0:
                problems += check_program(tsan, "ThreadSanitizer " + label, all_cases[:5], work)
            else:
                print("(no ThreadSanitizer build of %s: skipped)" % label)

        lib = os.path.join(work, "liblib.so")
        loader = os.path.join(work, "loader")
        subprocess.run(["gcc", "-O2", "-fPIC", "-shared"] + WARNINGS + [os.path.join(inst, "lib.c"), "-o", lib],
                       check=True)
        subprocess.run(["gcc", "-O2"] + WARNINGS + [os.path.join(CASE, "loader.c"), "-pthread", "-ldl", "-o",
                                                   loader], check=True)
        data = os.path.join(work, "loader.data")
        run = subprocess.run([loader, lib, str(N)], env=dict(os.environ, VRN_DATA=data), stderr=subprocess.PIPE,
                             text=True, timeout=120)
        if run.returncode != 0 or run.stderr:
            problems.append("closed library: status %d\n%s" % (run.returncode, run.stderr))
        else:
            # x % 3 == 0 for 0, 3, ..., 999: 334 of 1000 calls.
            got = hit_counts(data, os.path.join(CASE, "lib.c"), "lib_hit", "third")
            want = (THREADS * N, THREADS * 334, THREADS * (N - 334))
            if got != want:
                problems.append("closed library: lib_hit() counted %s, expected %s" % (got, want))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        print("FAIL " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
