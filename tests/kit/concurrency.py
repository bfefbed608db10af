#!/usr/bin/env python3
"""The data file under concurrency and failure (tests/kit/cases/concurrency):

- many processes of two instrumented programs end at the same time and
  write one data file: no count is lost, each program keeps its record;
- a process killed (SIGKILL) while it holds the data file's lock leaves the
  data file exactly as it was, and the next process writes normally (the
  lock dies with its holder);
- a data file that is not one is set aside (a copy of it), with a message,
  and a valid one takes its place;
- a child made by fork that ends with exit writes only what it counted
  itself (glibc 2.34 or later);
- a program that saves its counts early with vrn_write_counts() writes
  them once: the data file holds them at once, and the end adds only what
  was counted after."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402

CASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases", "concurrency")
PROCESSES = 24
N = 30


def build(vrinst, work):
    inst = os.path.join(work, "inst")
    kitlib.instrument(vrinst, [os.path.join(CASE, n) for n in ("worker.c", "other.c", "forks.c", "early.c")],
                      inst, "C")
    exes = {}
    for name in ("worker", "other", "forks", "early"):
        exes[name] = os.path.join(work, name)
        subprocess.run(["gcc", "-O1", "-o", exes[name], os.path.join(inst, name + ".c")], check=True)
    return exes


def totals(data):
    """{program: {kind: summed counts}} from the data file and its maps."""
    result = {}
    for _, _, map_path, counts in kitlib.read_data(data):
        m = kitlib.read_map(map_path)
        by_kind = result.setdefault(os.path.basename(m["source"]), {})
        for p in m["probes"]:
            by_kind[p["kind"]] = by_kind.get(p["kind"], 0) + counts[p["counter"]]
    return result


def worker_counts(runs):
    # Per run: main entered once, the for true N times and false once, step
    # entered N times, its if true for 0, 3, ... (N / 3 times), false else;
    # a return per call of step and one of main.
    return {"entry": runs * (1 + N), "for-true": runs * N, "for-false": runs, "if-true": runs * N // 3,
            "if-false": runs * (N - N // 3), "return": runs * (N + 1)}


def other_counts(runs):
    return {"entry": runs, "if-true": 0, "if-false": runs, "return": runs}


def check_parallel(exes, work):
    data = os.path.join(work, "parallel.data")
    env = dict(os.environ, VRN_DATA=data)
    procs = []
    for i in range(PROCESSES):
        procs.append(subprocess.Popen([exes["worker"], str(N)], env=env))
        procs.append(subprocess.Popen([exes["other"]], env=env))
    for p in procs:
        p.wait()
    got = totals(data)
    want = {"worker.c": worker_counts(PROCESSES), "other.c": other_counts(PROCESSES)}
    return [] if got == want else ["parallel writers: counted %s, expected %s" % (got, want)]


def lock_holder(lock_path):
    """The pid that holds a POSIX lock on the file, from /proc/locks, or None."""
    inode = os.stat(lock_path).st_ino
    with open("/proc/locks") as f:
        for line in f:
            fields = line.split()
            if "POSIX" in fields and len(fields) >= 6:
                pid, ident = fields[4], fields[5]
                if ident.endswith(":%d" % inode):
                    return int(pid)
    return None


def check_kill_while_locked(exes, work):
    data = os.path.join(work, "killed.data")
    env = dict(os.environ, VRN_DATA=data)
    subprocess.run([exes["other"]], env=env, check=True)
    # A large record of another program makes the writer hold the lock long
    # enough to be caught holding it.
    counts = [7] * 3000000
    check = sum((i + 1) * c for i, c in enumerate(counts)) % 2 ** 64
    with open(data, "a") as f:
        f.write("record\t0123456789abcdef\tcount\t%d\t/nowhere.vrnmap\n" % len(counts))
        for i in range(0, len(counts), 16):
            f.write(" ".join(str(c) for c in counts[i:i + 16]) + "\n")
        f.write("end\t%d\n" % check)
    with open(data, "rb") as f:
        before = f.read()
    problems = []
    for attempt in range(20):
        proc = subprocess.Popen([exes["worker"], str(N)], env=env)
        holder = None
        deadline = time.time() + 10
        while proc.poll() is None and time.time() < deadline:
            if os.path.exists(data + ".lock") and lock_holder(data + ".lock") == proc.pid:
                holder = proc.pid
                os.kill(proc.pid, signal.SIGKILL)
                break
        proc.wait()
        with open(data, "rb") as f:
            now = f.read()
        if holder and now == before:
            break
        if holder:
            # Killed after its rename and before its unlock: the new file is
            # whole, but the kill came too late to show anything.
            records = kitlib.read_data(data)
            if not any(r[0] == "0123456789abcdef" for r in records):
                problems.append("the data file lost a record when its writer was killed after its rename")
                break
        with open(data, "wb") as f:  # it ended first: start again from the same file
            f.write(before)
    else:
        return ["the writer was never caught holding the lock before its rename"]
    subprocess.run([exes["other"]], env=env, check=True)
    records = kitlib.read_data(data)
    fake = [r for r in records if r[0] == "0123456789abcdef"]
    if len(records) != 2 or not fake or fake[0][3] != counts:
        problems.append("after the kill, the next writer left %d records" % len(records))
    got = totals_without(data, "/nowhere.vrnmap")
    if got != {"other.c": other_counts(2)}:
        problems.append("after the kill: counted %s" % got)
    return problems


def totals_without(data, skip_map):
    result = {}
    for _, _, map_path, counts in kitlib.read_data(data):
        if map_path == skip_map:
            continue
        m = kitlib.read_map(map_path)
        by_kind = result.setdefault(os.path.basename(m["source"]), {})
        for p in m["probes"]:
            by_kind[p["kind"]] = by_kind.get(p["kind"], 0) + counts[p["counter"]]
    return result


def check_corrupt(exes, work):
    data = os.path.join(work, "corrupt.data")
    corrupt = "vrcov-data\t1\nrecord\tdeadbeefdeadbeef\tcount\t3\t/x.vrnmap\n1 2\nend\t5\n"
    with open(data, "w") as f:
        f.write(corrupt)
    run = subprocess.run([exes["other"]], env=dict(os.environ, VRN_DATA=data), stderr=subprocess.PIPE, text=True)
    problems = []
    moved = [n for n in os.listdir(work) if n.startswith("corrupt.data.corrupt.")]
    if len(moved) != 1 or "not a coverage data file" not in run.stderr:
        problems.append("a corrupt data file: moved %s, message %r" % (moved, run.stderr))
    elif open(os.path.join(work, moved[0])).read() != corrupt:
        problems.append("the file set aside is not the one that was there")
    if totals(data) != {"other.c": other_counts(1)}:
        problems.append("after a corrupt file: counted %s" % totals(data))
    return problems


def check_fork(exes, work):
    data = os.path.join(work, "forks.data")
    subprocess.run([exes["forks"]], env=dict(os.environ, VRN_DATA=data), check=True)
    got = totals(data)["forks.c"]
    # f is entered five times in the parent and once in the child; main once.
    want = {"entry": 7, "for-true": 5, "for-false": 1, "if-true": 1, "if-false": 1, "return": 7}
    return [] if got == want else ["fork: counted %s, expected %s" % (got, want)]


def check_early_write(exes, work):
    data = os.path.join(work, "early.data")
    snapshot = os.path.join(work, "early.snapshot")
    subprocess.run([exes["early"], data, snapshot], env=dict(os.environ, VRN_DATA=data), check=True)
    # f is entered three times before the early write, five in all; the
    # loops' conditions: 3 + 1 before it, 5 + 2 in all.
    problems = []
    early = totals(snapshot)["early.c"]
    if (early["entry"], early["for-true"], early["for-false"]) != (1 + 3, 3, 1):
        problems.append("the early write: counted %s" % early)
    final = totals(data)["early.c"]
    if (final["entry"], final["for-true"], final["for-false"]) != (1 + 5 + 1, 5, 2):
        problems.append("after the end: counted %s" % final)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    opts = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vrinst-kit-concurrency-")
    failed = 0
    try:
        exes = build(os.path.abspath(opts.binary), work)
        for name, check in (("parallel writers lose no count", check_parallel),
                            ("a writer killed holding the lock leaves the data whole", check_kill_while_locked),
                            ("a corrupt data file is set aside", check_corrupt),
                            ("a forked child writes its own counts only", check_fork),
                            ("counts saved early are written once", check_early_write)):
            problems = check(exes, work)
            failed += 1 if problems else 0
            print("%s %s" % ("FAIL" if problems else "ok  ", name))
            for p in problems:
                print("  " + p)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
