#!/usr/bin/env python3
"""Checks that the golden runner fails what differs and that --accept rewrites
only the expected files of the named case.

A copy of one real case runs from a temporary cases directory: unchanged it
passes; with a wrong line in its expected output file, a wrong status and a
wrong call log it fails and shows each difference; --accept of that case then
writes back what the program gives.  A second copy, also made wrong but not
named, stays as it was.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASE = "st_walkthrough"  # args from common/, an output file, a call log and stdout


def run(runner, binary, cases, *extra):
    proc = subprocess.run([sys.executable, runner, "--binary", binary, "--cases", cases, *extra],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return proc.returncode, proc.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    opts = parser.parse_args()
    runner = os.path.join(HERE, "run_golden.py")
    golden = os.path.join(HERE, "golden")
    failures = []

    def expect(condition, what, output):
        if not condition:
            failures.append(what + "\n" + output)

    top = tempfile.mkdtemp(prefix="vrinst-runner-check-")
    try:
        cases = os.path.join(top, "cases")
        shutil.copytree(os.path.join(golden, "common"), os.path.join(cases, "common"))
        for name in ("walkthrough", "other"):
            shutil.copytree(os.path.join(golden, CASE), os.path.join(cases, name))
        status, out = run(runner, opts.binary, cases)
        expect(status == 0 and "golden: 2 passed, 0 failed" in out, "the unchanged copies must pass", out)

        expected = os.path.join(cases, "walkthrough", "expected")
        files = os.path.join(expected, "files")
        output = os.path.join(files, sorted(os.listdir(files))[0])
        log = os.path.join(expected, "calls.log")
        originals = {}
        for path in (output, log, os.path.join(expected, "status")):
            with open(path, "rb") as f:
                originals[path] = f.read()
        with open(output, "ab") as f:
            f.write(b"a line the program never writes\n")
        with open(log, "wb") as f:
            f.write(originals[log].replace(b"Condition", b"Kondition", 1))
        for path in (os.path.join(expected, "status"), os.path.join(cases, "other", "expected", "status")):
            with open(path, "w") as f:
                f.write("7\n")

        status, out = run(runner, opts.binary, cases)
        expect(status == 1 and "golden: 0 passed, 2 failed" in out, "the changed copies must fail", out)
        expect("+++ actual/files/" in out and "-a line the program never writes" in out,
               "the output file's difference is shown", out)
        expect("-Kondition" in out and "exit status 0, expected 7" in out, "the log and status differences are shown",
               out)

        status, out = run(runner, opts.binary, cases, "--accept")
        expect(status == 2, "--accept without names is refused", out)

        status, out = run(runner, opts.binary, cases, "--accept", "walkthrough")
        expect(status == 1 and "expected files rewritten" in out and "Kondition" in out,
               "--accept shows the differences it writes", out)
        for path, data in originals.items():
            with open(path, "rb") as f:
                expect(f.read() == data, "--accept must write what the program gave: " + path, out)
        status, out = run(runner, opts.binary, cases)
        expect(status == 1 and "ok   walkthrough" in out and "FAIL other" in out,
               "--accept rewrites the named case only", out)
    finally:
        shutil.rmtree(top, ignore_errors=True)

    for failure in failures:
        print("FAIL " + failure)
    print("golden runner: %d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
