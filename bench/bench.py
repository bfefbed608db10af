#!/usr/bin/env python3
"""Times vrinst on a generated C file of about 10 MB.

The references are measured in the same run on the same file: `cat` (reading
and writing the bytes) and the C preprocessor (`cpp -P`, a tokenizer of the
same language).  The probe file returns empty texts, so the figures show the
scanner, the engine and the probe calls, not the work of Tcl procedures.  A
second file of the same size holds only declarations and comments: it shows
the plain copy through the scanner and the engine, where no probe is called.
Also prints vrinst's peak resident memory for a 1 MB and a 10 MB input: it
must not grow with the size.

    python3 bench/bench.py [--binary build/bin/vrinst] [--size-mb 10] [--repeat 3]

This prints figures; it is not a test.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

PROBES = """\
foreach p {FileBeginning FileEnd Condition FunctionBeginning DecisionPath FunctionReturn FunctionEnd
           FileBeforeOpen FileAfterClose ClassBeginning ClassEnd Exception SwitchBeginning
           AddStaPseudocode AddStaDDP JavaFor15Ddp} {
    proc $p args { return "" }
}
"""

FUNCTION = """\
/* function number {n}: a loop, a condition and a switch */
static int f{n}(int a, int b)
{{
    int s = 0, i;
    for (i = 0; i < a; i++) {{
        if (i % 3 == 0 && b > {n}) {{
            s += i;
        }} else if (i > b) {{
            s -= b;
        }}
    }}
    while (s > 100) s /= 2;
    switch (s & 3) {{
    case 0:
        s++;
        break;
    case 1:
        return s;
    default:
        break;
    }}
    return s + {n};
}}

"""


DECLARATIONS = """\
/* table number {n}, copied as it stands */
static const int table{n}[4] = {{ {n}, 1, 2, 3 }};
extern double weight{n};
typedef struct {{ int a; char *b; }} record{n};

"""


def generate(path, size, unit=FUNCTION, head="#include <stdio.h>\n\n"):
    """Writes copies of `unit`, numbered, until the file holds `size` bytes."""
    with open(path, "w") as f:
        f.write(head)
        n = 0
        written = 0
        while written < size:
            text = unit.format(n=n)
            f.write(text)
            written += len(text)
            n += 1


def run(argv, cwd, stdout=subprocess.DEVNULL):
    """Wall time in seconds and peak RSS in KiB of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, stdout=stdout, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), code))
    return elapsed, usage.ru_maxrss


def best(argv, cwd, repeat, stdout=subprocess.DEVNULL):
    times, peak = [], 0
    for _ in range(repeat):
        t, rss = run(argv, cwd, stdout)
        times.append(t)
        peak = max(peak, rss)
    return min(times), peak


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(repo, "build", "bin", "vrinst"))
    parser.add_argument("--size-mb", type=float, default=10)
    parser.add_argument("--repeat", type=int, default=3)
    opts = parser.parse_args()
    binary = os.path.abspath(opts.binary)
    cpp = shutil.which("cpp")

    work = tempfile.mkdtemp(prefix="vrinst-bench-")
    try:
        with open(os.path.join(work, "empty.tcl"), "w") as f:
            f.write(PROBES)
        open(os.path.join(work, "empty.al"), "w").close()
        open(os.path.join(work, "empty.ign"), "w").close()
        big = os.path.join(work, "big.c")
        small = os.path.join(work, "small.c")
        generate(big, int(opts.size_mb * 1024 * 1024))
        generate(small, 1024 * 1024)
        plain = os.path.join(work, "plain.c")
        generate(plain, int(opts.size_mb * 1024 * 1024), DECLARATIONS, head="")

        def vrinst(source):
            return [binary, "-batch", "-tcl", "empty.tcl", "-alias", "empty.al", "-ignore", "empty.ign",
                    "-o", "out", source]

        size = os.path.getsize(big) / (1024 * 1024)
        print("input: %.1f MB of C, best of %d runs" % (size, opts.repeat))
        with open(os.path.join(work, "cat.out"), "w") as sink:
            t_cat, _ = best(["cat", big], work, opts.repeat, sink)
        t_vrinst, rss_big = best(vrinst(big), work, opts.repeat)
        print("  cat        %8.3f s" % t_cat)
        if cpp:
            t_cpp, _ = best([cpp, "-P", big, os.path.join(work, "cpp.out")], work, opts.repeat)
            print("  cpp -P     %8.3f s" % t_cpp)
        print("  vrinst     %8.3f s   (%.1f MB/s)" % (t_vrinst, size / t_vrinst))
        print("ratios: vrinst/cat %.1f" % (t_vrinst / t_cat) + ("   vrinst/cpp %.2f" % (t_vrinst / t_cpp) if cpp else ""))
        t_plain, _ = best(vrinst(plain), work, opts.repeat)
        print("  vrinst, declarations only (no probe calls) %8.3f s   (%.1f MB/s)" % (t_plain, size / t_plain))
        _, rss_small = best(vrinst(small), work, 1)
        print("peak RSS of vrinst: 1 MB input %d KiB, %.0f MB input %d KiB" % (rss_small, size, rss_big))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
