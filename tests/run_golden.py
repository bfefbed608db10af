#!/usr/bin/env python3
"""Runs the golden cases through the real binary.

A case is a folder under the cases directory:
  args       the arguments after the common ones, one per line (an empty line
             is an empty argument); see common/args below
  cmd        instead of args: the whole argument list, for the cases that are
             about the common arguments themselves (missing, defaulted, ...)
  env        optional: NAME=VALUE lines added to the environment, -NAME to unset
  expected/  status (required), and optionally stdout, stderr, calls.log, and
             files/ with every output file at its path relative to the case's
             working directory; `absent` lists paths that must not exist
  anything else: input files, copied into a fresh working directory

The folder common/ of the cases directory holds what every case shares:
  args       the common arguments, option and value on a line each (the
             logging probe file and the side files that change nothing).  A
             case's args may begin with some of these options to give them
             another value in their place; the rest of its args follows them.
  other files (probes.tcl, quiet.al, quiet.ign): copied into every working
             directory first; a case may replace them with its own.
Every copied file gets the modification time 2020-01-02 03:04:05 UTC, the run
has TZ=UTC, and VRN_UTIL names the repository's util/ unless env says otherwise.

Cases run in parallel (--jobs); the report lists them in name order.

--accept NAME...  writes what the binary gave into the expected files that the
named cases already have, after printing each difference.  It is a tool for
reviewing a change whose effect on the output has been worked out by hand:
read every printed difference (and `git diff`) against what the change must do.
It must never be used to make an expectation: an expected file is derived by
hand from the instrumenter's rules and the input, not recorded from what the
tool printed.
"""
import argparse
import concurrent.futures
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

FIXED_MTIME = 1577934245  # 2020-01-02 03:04:05 UTC
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTROL_FILES = {"args", "cmd", "env", "expected"}


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_lines(path):
    """An argument file: one argument a line, an empty line an empty argument."""
    text = read_bytes(path).decode("utf-8")
    if text.endswith("\n"):
        text = text[:-1]
    return text.split("\n") if text != "" else []


def show(data):
    return data.decode("utf-8", "backslashreplace").splitlines(keepends=True)


def diff(name, expected, actual):
    lines = difflib.unified_diff(show(expected), show(actual), "expected/" + name, "actual/" + name)
    text = "".join(lines)
    if expected.rstrip(b"\n") == actual.rstrip(b"\n"):
        text += "\n(the difference is in trailing newlines)\n"
    elif b"\r" in expected + actual or b"\t" in expected + actual:
        text += "\nexpected: %r\nactual:   %r\n" % (expected[:2000], actual[:2000])
    return text


def common_arguments(common_dir):
    """The common arguments as (option, value) pairs, in order."""
    path = os.path.join(common_dir, "args")
    if not os.path.exists(path):
        return []
    words = read_lines(path)
    if len(words) % 2 != 0:
        raise SystemExit("%s: an option without its value" % path)
    return [(words[i], words[i + 1]) for i in range(0, len(words), 2)]


def case_arguments(case_dir, common):
    """The argument list of a case: its cmd as it is, or the common arguments
    (with the values its args give them at its start) followed by the rest of
    its args."""
    cmd_path = os.path.join(case_dir, "cmd")
    args_path = os.path.join(case_dir, "args")
    if os.path.exists(cmd_path):
        if os.path.exists(args_path):
            raise ValueError("the case has both cmd and args")
        return read_lines(cmd_path)
    own = read_lines(args_path) if os.path.exists(args_path) else []
    values = dict(common)
    names = set(values)
    while len(own) >= 2 and own[0] in names:
        values[own[0]] = own[1]
        names.discard(own[0])  # given once; a second one is an ordinary argument
        own = own[2:]
    result = []
    for option, _ in common:
        result += [option, values[option]]
    return result + own


def copy_tree(src, dst, skip):
    for entry in os.listdir(src):
        if entry in skip:
            continue
        s = os.path.join(src, entry)
        d = os.path.join(dst, entry)
        if os.path.isdir(s):
            shutil.copytree(s, d, dirs_exist_ok=True)
        else:
            shutil.copyfile(s, d)


def touch_all(root):
    for dirpath, _, files in os.walk(root):
        for f in files:
            os.utime(os.path.join(dirpath, f), (FIXED_MTIME, FIXED_MTIME))


def compare(expected_dir, proc, work, accept):
    """The differences between the expected files and what the run gave; with
    `accept`, each differing expected file is also replaced."""
    problems = []

    def check(name, want_path, actual):
        want = read_bytes(want_path)
        if want == actual:
            return
        problems.append(diff(name, want, actual))
        if accept:
            with open(want_path, "wb") as f:
                f.write(actual)

    status_path = os.path.join(expected_dir, "status")
    if not os.path.exists(status_path):
        problems.append("expected/status is missing")
    else:
        want = int(read_bytes(status_path).decode().strip())
        if proc.returncode != want:
            problems.append("exit status %d, expected %d" % (proc.returncode, want))
            if accept:
                with open(status_path, "w") as f:
                    f.write("%d\n" % proc.returncode)
    for name, actual in (("stdout", proc.stdout), ("stderr", proc.stderr)):
        p = os.path.join(expected_dir, name)
        if os.path.exists(p):
            check(name, p, actual)
    log = os.path.join(expected_dir, "calls.log")
    if os.path.exists(log):
        actual_log = os.path.join(work, "calls.log")
        check("calls.log", log, read_bytes(actual_log) if os.path.exists(actual_log) else b"")
    files = os.path.join(expected_dir, "files")
    if os.path.isdir(files):
        for dirpath, _, names in os.walk(files):
            for n in names:
                rel = os.path.relpath(os.path.join(dirpath, n), files)
                got = os.path.join(work, rel)
                if not os.path.exists(got):
                    problems.append("output file %s was not written" % rel)
                else:
                    check("files/" + rel, os.path.join(dirpath, n), read_bytes(got))
    absent = os.path.join(expected_dir, "absent")
    if os.path.exists(absent):
        for rel in read_bytes(absent).decode().splitlines():
            if rel and os.path.exists(os.path.join(work, rel)):
                problems.append("%s exists but must not" % rel)
    return problems


def run_case(binary, case_dir, common_dir, common, keep, accept):
    """Returns (problems, notes): what failed, and what to tell besides."""
    notes = []
    work = tempfile.mkdtemp(prefix="vrinst-golden-")
    try:
        args = case_arguments(case_dir, common)
        copy_tree(common_dir, work, {"args"})
        copy_tree(case_dir, work, CONTROL_FILES)
        touch_all(work)

        env = dict(os.environ)
        env["TZ"] = "UTC"
        env["VRN_UTIL"] = os.path.join(REPO, "util")
        env_path = os.path.join(case_dir, "env")
        if os.path.exists(env_path):
            for line in read_bytes(env_path).decode("utf-8").splitlines():
                if not line:
                    continue
                if line.startswith("-"):
                    env.pop(line[1:], None)
                else:
                    name, _, value = line.partition("=")
                    env[name] = value

        proc = subprocess.run([binary] + args, cwd=work, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        problems = compare(os.path.join(case_dir, "expected"), proc, work, accept)
        if problems and accept:
            notes.append("expected files rewritten: review the differences above")
        elif problems and not keep:
            notes.append("(run with --keep to keep the working directory)")
    except subprocess.TimeoutExpired:
        problems = ["timed out"]
    except ValueError as error:
        problems = [str(error)]
    finally:
        if keep:
            notes.append("working directory kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return problems, notes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default=os.path.join(REPO, "build", "bin", "vrinst"),
                        help="the program to run (default: build/bin/vrinst of the repository)")
    parser.add_argument("--cases", default=os.path.join(REPO, "tests", "golden"),
                        help="the cases directory (default: tests/golden of the repository)")
    parser.add_argument("--keep", action="store_true", help="keep the working directories")
    parser.add_argument("--jobs", "-j", type=int, default=min(8, os.cpu_count() or 1),
                        help="cases run at the same time (default: %(default)s)")
    parser.add_argument("--accept", action="store_true",
                        help="rewrite the differing expected files of the named cases (see above)")
    parser.add_argument("names", nargs="*", help="run only the cases whose names contain one of these")
    opts = parser.parse_args()
    if opts.accept and not opts.names:
        parser.error("--accept needs the names of the cases to rewrite")

    binary = os.path.abspath(opts.binary)
    common_dir = os.path.join(opts.cases, "common")
    common = common_arguments(common_dir)
    cases = sorted(d for d in os.listdir(opts.cases)
                   if d != "common" and os.path.isdir(os.path.join(opts.cases, d)))
    if opts.names:
        cases = [c for c in cases if any(n in c for n in opts.names)]

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        futures = [pool.submit(run_case, binary, os.path.join(opts.cases, name), common_dir, common, opts.keep,
                               opts.accept)
                   for name in cases]
        passed = failed = 0
        for name, future in zip(cases, futures):
            problems, notes = future.result()
            if problems:
                failed += 1
                print("FAIL %s" % name)
            else:
                passed += 1
                print("ok   %s" % name)
            for p in problems + notes:
                print("  " + p.replace("\n", "\n  "))
            sys.stdout.flush()
    print("golden: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
