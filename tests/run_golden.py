#!/usr/bin/env python3
"""Runs the golden cases through the real binary.

A case is a folder under the cases directory:
  cmd        the arguments, one per line (an empty line is an empty argument)
  env        optional: NAME=VALUE lines added to the environment, -NAME to unset
  expected/  status (required), and optionally stdout, stderr, calls.log, and
             files/ with every output file at its path relative to the case's
             working directory; `absent` lists paths that must not exist
  anything else: input files, copied into a fresh working directory

The files of cases/common (probes.tcl, quiet.al, quiet.ign) are copied into
every working directory first; a case may replace them with its own.  Every
copied file gets the modification time 2020-01-02 03:04:05 UTC, the run has
TZ=UTC, and VRN_UTIL names the repository's util/ unless env says otherwise.
"""
import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile

FIXED_MTIME = 1577934245  # 2020-01-02 03:04:05 UTC
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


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


def run_case(binary, case_dir, common_dir, keep):
    problems = []
    work = tempfile.mkdtemp(prefix="vrinst-golden-")
    try:
        copy_tree(common_dir, work, set())
        copy_tree(case_dir, work, {"cmd", "env", "expected"})
        touch_all(work)

        cmd_path = os.path.join(case_dir, "cmd")
        args = []
        if os.path.exists(cmd_path):
            text = read_bytes(cmd_path).decode("utf-8")
            if text.endswith("\n"):
                text = text[:-1]
            args = text.split("\n") if text != "" else []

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

        expected = os.path.join(case_dir, "expected")
        status_path = os.path.join(expected, "status")
        if not os.path.exists(status_path):
            problems.append("expected/status is missing")
        else:
            want = int(read_bytes(status_path).decode().strip())
            if proc.returncode != want:
                problems.append("exit status %d, expected %d" % (proc.returncode, want))
        for name, actual in (("stdout", proc.stdout), ("stderr", proc.stderr)):
            p = os.path.join(expected, name)
            if os.path.exists(p):
                want = read_bytes(p)
                if want != actual:
                    problems.append(diff(name, want, actual))
        log = os.path.join(expected, "calls.log")
        if os.path.exists(log):
            actual_log = os.path.join(work, "calls.log")
            actual = read_bytes(actual_log) if os.path.exists(actual_log) else b""
            want = read_bytes(log)
            if want != actual:
                problems.append(diff("calls.log", want, actual))
        files = os.path.join(expected, "files")
        if os.path.isdir(files):
            for dirpath, _, names in os.walk(files):
                for n in names:
                    rel = os.path.relpath(os.path.join(dirpath, n), files)
                    got = os.path.join(work, rel)
                    want = read_bytes(os.path.join(dirpath, n))
                    if not os.path.exists(got):
                        problems.append("output file %s was not written" % rel)
                    elif read_bytes(got) != want:
                        problems.append(diff("files/" + rel, want, read_bytes(got)))
        absent = os.path.join(expected, "absent")
        if os.path.exists(absent):
            for rel in read_bytes(absent).decode().splitlines():
                if rel and os.path.exists(os.path.join(work, rel)):
                    problems.append("%s exists but must not" % rel)
        if problems and not keep:
            problems.append("(run with --keep to keep the working directory)")
        if keep:
            problems.append("working directory kept: " + work)
    except subprocess.TimeoutExpired:
        problems.append("timed out")
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--cases", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the working directories")
    parser.add_argument("names", nargs="*", help="run only the cases whose names contain one of these")
    opts = parser.parse_args()

    binary = os.path.abspath(opts.binary)
    common = os.path.join(opts.cases, "common")
    cases = sorted(d for d in os.listdir(opts.cases)
                   if d != "common" and os.path.isdir(os.path.join(opts.cases, d)))
    if opts.names:
        cases = [c for c in cases if any(n in c for n in opts.names)]
    passed = failed = 0
    for name in cases:
        problems = run_case(binary, os.path.join(opts.cases, name), common, opts.keep)
        real = [p for p in problems if not p.startswith("working directory kept") and not p.startswith("(run with")]
        if real:
            failed += 1
            print("FAIL %s" % name)
            for p in problems:
                print("  " + p.replace("\n", "\n  "))
        else:
            passed += 1
            print("ok   %s" % name)
            for p in problems:
                print("  " + p)
    print("golden: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
