#!/usr/bin/env python3
"""Times counters under threads: 8 threads calling, N times each, one
function of another translation unit (a loop, conditions and a switch),
built with gcc -O2 plainly, with --coverage, with --coverage
-fprofile-update=atomic, and from copies instrumented with the default kit
in each probe mode (VRN_MODE count, atomic, flag).  Both units are
instrumented, as a build instruments them.

Every build runs once a round, in rounds (a change in the machine's load
weighs on all of them alike); the table shows each build's median and its
ratio to the plain build, to gcc --coverage and to gcc's atomic updates.
Every build must print the same total.  Not a test: it fails only on a tool
that fails.  bench/bench.py prints the same rows.

    python3 bench/threads.py [--binary build/bin/vrinst] [--repeat 5] [--threads 8] [--calls 4000000]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

WORK_C = """\
int step(int x, int y)
{
    int s = 0, i;
    for (i = 0; i < 4; i++) {
        if ((x + i) % 3 == 0 && y > 2) s += i;
        else if (x > y) s -= 1;
    }
    switch (s & 3) {
    case 0: s++; break;
    case 1: s += 2; break;
    default: break;
    }
    return s;
}
"""

MAIN_C = """\
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

int step(int x, int y);

static long calls;

static void *run(void *arg)
{
    long n, sum = 0;
    int k = (int)(long)arg;
    for (n = 0; n < calls; n++) sum += step((int)(n + k), k);
    return (void *)sum;
}

int main(int argc, char **argv)
{
    int threads = argc > 1 ? atoi(argv[1]) : 8, k;
    long total = 0;
    pthread_t t[64];
    calls = argc > 2 ? atol(argv[2]) : 1000000;
    if (threads < 1 || threads > 64) return 2;
    for (k = 0; k < threads; k++)
        if (pthread_create(&t[k], NULL, run, (void *)(long)k) != 0) return 1;
    for (k = 0; k < threads; k++) {
        void *r;
        pthread_join(t[k], &r);
        total += (long)r;
    }
    printf("%ld\\n", total);
    return 0;
}
"""

CALLS = 4000000
MODES = ("count", "atomic", "flag")
GCC = {"plain": [], "gcov": ["--coverage"], "gcov-atomic": ["--coverage", "-fprofile-update=atomic"]}
LABELS = {"plain": "gcc -O2", "gcov": "gcc -O2 --coverage", "gcov-atomic": "gcc --coverage -fprofile-update=atomic",
          "count": "vrinst count mode", "atomic": "vrinst atomic mode", "flag": "vrinst flag mode"}


def build(binary, work):
    """The program built six ways: {name: program}."""
    for name, text in (("work.c", WORK_C), ("main.c", MAIN_C)):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
    sources = {name: ["work.c", "main.c"] for name in GCC}
    for mode in MODES:
        out = "inst_" + mode
        os.mkdir(os.path.join(work, out))
        env = dict(os.environ, VRN_UTIL=os.path.join(REPO, "util"), VRN_MODE=mode)
        subprocess.run([binary, "-batch", "-o", out, "work.c", "main.c"], cwd=work, env=env, check=True,
                       stdout=subprocess.DEVNULL)
        sources[mode] = [out + "/work.inst.c", out + "/main.inst.c"]
    programs = {}
    for name, files in sources.items():
        program = os.path.join(work, "threads_" + name)
        subprocess.run(["gcc", "-O2"] + GCC.get(name, []) + files + ["-pthread", "-o", program], cwd=work,
                       check=True)
        programs[name] = program
    return programs


def measure(binary, repeat, threads, calls):
    """{name: median seconds} of the six builds, in rounds."""
    work = tempfile.mkdtemp(prefix="vrinst-bench-threads-")
    try:
        programs = build(binary, work)
        seconds = {name: [] for name in programs}
        outputs = {}
        for _ in range(repeat):
            for name, program in programs.items():
                env = dict(os.environ, VRN_DATA=os.path.join(work, name + ".data"))
                start = time.monotonic()
                done = subprocess.run([program, str(threads), str(calls)], cwd=work, env=env,
                                      stdout=subprocess.PIPE, check=True)
                seconds[name].append(time.monotonic() - start)
                outputs[name] = done.stdout
        differing = [name for name in outputs if outputs[name] != outputs["plain"]]
        if differing:
            sys.exit("the thread case's total differs in the %s build(s)" % ", ".join(differing))
        return {name: statistics.median(runs) for name, runs in seconds.items()}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def print_rows(medians, threads, calls):
    base, gcov, atomic = medians["plain"], medians["gcov"], medians["gcov-atomic"]
    print("%d threads x %d calls of a function of another unit" % (threads, calls))
    header = "%-40s %10s %8s %8s %14s   %s" % ("", "median", "x plain", "x gcov", "x gcov atomic", "target")
    print(header)
    print("-" * len(header))
    targets = {"count": "<= 2 x plain", "atomic": "<= gcc's atomic", "flag": "<= count mode"}
    for name in ("plain", "gcov", "gcov-atomic") + MODES:
        t = medians[name]
        print("%-40s %8.3f s %8.2f %8.2f %14.2f   %s" % (LABELS[name], t, t / base, t / gcov, t / atomic,
                                                         targets.get(name, "")))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(REPO, "build", "bin", "vrinst"))
    parser.add_argument("--repeat", type=int, default=5, help="rounds (the median is shown)")
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--calls", type=int, default=CALLS, help="calls a thread")
    opts = parser.parse_args()
    medians = measure(os.path.abspath(opts.binary), opts.repeat, opts.threads, opts.calls)
    print_rows(medians, opts.threads, opts.calls)


if __name__ == "__main__":
    main()
