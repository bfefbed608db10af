#!/usr/bin/env python3
"""vrcov on damaged inputs: a data file and the maps of a real run (two C
files instrumented with the default kit, built, run), each cut at every
offset and changed by one flipped bit at every byte (two different bits).
vrcov must never crash, hang or report what the damaged file does not hold:

- a data file or map that is refused: status 1, the damaged file named on
  standard error, no report written;
- one that is accepted: the same report (LCOV and summary) as the whole
  files give; a data file cut just after one of its records is a whole data
  file of fewer records, and its report is that of the files those records
  name, as the whole run reported them; a record whose identity changed is
  taken for counts of an earlier build of its file: set aside, its place
  named, and the report is that of the other records.

Usage: vrcov_mutations.py --vrcov PATH --vrinst PATH [--jobs N]
Exit status 77 (CTest's skip) without a C compiler."""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

PROG = """\
#include <stdlib.h>
int classify(int v);
int main(int argc, char **argv) {
  int i, total = 0;
  for (i = 1; i < argc; i++)
    if (atoi(argv[i]) >= 0)
      total += classify(atoi(argv[i]));
  return total > 100;
}
"""

UTIL = """\
int classify(int v) {
  switch (v) {
  case 0:
    return 0;
  case 1:
    return 1;
  default:
    return 2;
  }
}
"""

# A crash under the sanitizers must not pass for a refusal (status 1).
SANITIZER_ENV = {
    "ASAN_OPTIONS": (os.environ.get("ASAN_OPTIONS", "") + ":exitcode=86").lstrip(":"),
    "UBSAN_OPTIONS": (os.environ.get("UBSAN_OPTIONS", "") + ":exitcode=86").lstrip(":"),
}


def run(cmd, cwd, env=None):
    result = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, timeout=600)
    if result.returncode != 0:
        sys.exit("%s failed (%d):\n%s" % (" ".join(cmd), result.returncode,
                                          (result.stdout + result.stderr).decode(errors="replace")))


def lcov_records(text):
    """{SF name: the record's lines}."""
    records = {}
    for block in text.split("end_of_record\n"):
        m = re.search(r"^SF:(.*)$", block, re.M)
        if m:
            records[m.group(1)] = block
    return records


class Run:
    """The inputs, copied into a directory of a worker's own: the data file
    names the maps of that directory."""

    def __init__(self, top, vrcov, data, maps, worker):
        self.top, self.vrcov = top, vrcov
        self.dir = os.path.join(top, "w%d" % worker)
        os.makedirs(os.path.join(self.dir, "maps"))
        self.maps = {name: os.path.join(self.dir, "maps", name) for name in maps}
        self.data = os.path.join(self.dir, "run.data")
        self.originals = {self.data: data.replace(os.path.join(top, "out") + "/",
                                                  os.path.join(self.dir, "maps") + "/").encode()}
        for name, text in maps.items():
            self.originals[self.maps[name]] = text
        self.restore()

    def restore(self):
        for path, content in self.originals.items():
            with open(path, "wb") as f:
                f.write(content)

    def report(self, *options):
        """(status, stdout, stderr, LCOV text or None)."""
        reports = os.path.join(self.dir, "r")
        shutil.rmtree(reports, True)
        os.makedirs(reports)
        info = os.path.join(reports, "out.info")
        result = subprocess.run([self.vrcov, "--root", self.top, "--lcov", info, *options, self.data], cwd=self.top,
                                capture_output=True, timeout=120, env=dict(os.environ, **SANITIZER_ENV))
        lcov = None
        if os.path.exists(info):
            with open(info, encoding="utf-8", errors="replace") as f:
                lcov = f.read()
        left = sorted(set(os.listdir(reports)) - {"out.info"})
        return (result.returncode, result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace"),
                lcov, left)


def mutations(content):
    """(description, damaged content) for every cut and one-bit flip."""
    for offset in range(len(content)):
        yield "cut at %d" % offset, content[:offset]
    for offset in range(len(content)):
        for bit in (offset % 8, (offset * 3 + 5) % 8):
            damaged = bytearray(content)
            damaged[offset] ^= 1 << bit
            yield "bit %d of byte %d flipped" % (bit, offset), bytes(damaged)


def record_ends(content):
    """{offset: the names of the maps of the records before it} for the cuts
    that leave a whole data file: just after the first line or one of the
    records, with or without its line feed."""
    ends, names, offset = {}, [], 0
    for index, line in enumerate(content.split(b"\n")[:-1]):
        offset += len(line) + 1
        if line.startswith(b"record\t"):
            names.append(os.path.basename(line.split(b"\t")[4].decode()))
        elif index == 0 or line.startswith(b"end\t"):
            ends[offset - 1] = ends[offset] = list(names)
    return ends


def record_at(content, offset):
    """(line number, start, end) of the data record that holds the byte at
    `offset`, its end line included."""
    start = content.rfind(b"\nrecord\t", 0, offset + 1) + 1
    end = content.index(b"\nend\t", start) + 1
    return content.count(b"\n", 0, start) + 1, start, content.index(b"\n", end) + 1


def source_directory(content):
    """The offsets of the directory part of a map's source path.  The
    identity leaves the directory out (a tree may move), so that a change
    there is a map of a source elsewhere."""
    start = content.index(b"\nsource\t") + len(b"\nsource\t")
    end = content.index(b"\n", start)
    return range(start, content.rindex(b"/", start, end) + 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vrcov", required=True)
    parser.add_argument("--vrinst", required=True)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    args = parser.parse_args()
    if shutil.which("gcc") is None:
        print("skipped: gcc is not installed")
        sys.exit(77)
    vrcov, vrinst = os.path.abspath(args.vrcov), os.path.abspath(args.vrinst)
    top = tempfile.mkdtemp(prefix="vrcov-mutations-")
    try:
        for name, text in (("prog.c", PROG), ("util.c", UTIL)):
            with open(os.path.join(top, name), "w") as f:
                f.write(text)
        run([vrinst, "prog.c", "util.c", "-lang", "C", "-o", "out", "-batch"], top)
        run(["gcc", "-Wall", "-Werror", "out/prog.inst.c", "out/util.inst.c", "-o", "prog"], top)
        env = dict(os.environ, VRN_DATA=os.path.join(top, "run.data"))
        run(["./prog", "0", "5", "-1"], top, env)
        with open(os.path.join(top, "run.data")) as f:
            data = f.read()
        maps = {}
        for name in ("prog.inst.c.vrnmap", "util.inst.c.vrnmap"):
            with open(os.path.join(top, "out", name), "rb") as f:
                maps[name] = f.read()

        workers = [Run(top, vrcov, data, maps, i) for i in range(args.jobs)]
        status, base_out, base_err, base_lcov, _ = workers[0].report()
        if status != 0 or base_lcov is None:
            sys.exit("the whole files are refused (%d):\n%s" % (status, base_err))
        base_records = lcov_records(base_lcov)
        # util.c: the cases 0 and default of 0 and 5 (-1 is skipped).
        if "util.c" not in base_records or "BRDA:5,1,1,0" not in base_records["util.c"]:
            sys.exit("the whole files' report is not the run's:\n" + base_lcov)

        jobs = []
        for path in [workers[0].data] + list(workers[0].maps.values()):
            name = os.path.relpath(path, workers[0].dir)
            jobs += [(name, what, content) for what, content in mutations(workers[0].originals[path])]
        data_ends = record_ends(workers[0].originals[workers[0].data])
        moved = {os.path.relpath(path, workers[0].dir): source_directory(workers[0].originals[path])
                 for path in workers[0].maps.values()}
        print("%d mutations of %d files" % (len(jobs), 1 + len(maps)))

        def check(worker, name, what, content):
            path = os.path.join(worker.dir, name)
            with open(path, "wb") as f:
                f.write(content)
            try:
                status, out, err, lcov, left = worker.report()
            finally:
                worker.restore()
            where = "%s, %s" % (name, what)
            if "Sanitizer" in err or "runtime error" in err or status not in (0, 1):
                return "%s: status %d\n%s" % (where, status, err[-3000:])
            if status == 1:
                if path not in err:
                    return "%s: refused without naming the file: %s" % (where, err)
                if lcov is not None or left:
                    return "%s: refused, but reports were written: %s" % (where, left or "out.info")
                return None
            if left:
                return "%s: temporary files left: %s" % (where, left)
            if name == "run.data" and "set aside 1 record" in err:
                # A record whose identity its map no longer has is taken for
                # counts of an earlier build: set aside, named by its place;
                # the report is that of the other records, with the map of
                # the one set aside and no counts of it.
                line, start, end = record_at(worker.originals[worker.data], int(what.split()[4]))
                if not err.rstrip("\n").endswith(" %s:%d" % (path, line)):
                    return "%s: a record set aside without naming it: %s" % (where, err)
                original = worker.originals[worker.data]
                with open(path, "wb") as f:
                    f.write(original[:start] + original[end:])
                try:
                    _, _, _, expected, _ = worker.report("--maps", os.path.join(worker.dir, "maps"))
                finally:
                    worker.restore()
                return None if lcov == expected else "%s: a record set aside, but the report is:\n%s" % (where, lcov)
            expected = base_lcov
            if name == "run.data" and what.startswith("cut at ") and int(what[7:]) in data_ends:
                kept = {m.replace(".inst.c.vrnmap", ".c") for m in data_ends[int(what[7:])]}
                expected = "".join(base_records[f] + "end_of_record\n" for f in base_records if f in kept)
            elif what.startswith("bit ") and int(what.split()[4]) in moved.get(name, ()):
                # The same counts, named by the path the map now holds.
                unnamed = lambda text: sorted(re.sub(r"^SF:.*$", "SF:", text, flags=re.M).split("end_of_record\n"))
                return None if unnamed(lcov) == unnamed(base_lcov) and lcov != base_lcov else \
                    "%s: a source moved elsewhere, but not its counts:\n%s" % (where, lcov)
            elif out != base_out:
                return "%s: accepted with another summary:\n%s" % (where, out)
            if lcov != expected:
                return "%s: accepted with another report:\n%s" % (where, lcov)
            return None

        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(workers)) as pool:
            chunks = [jobs[i::len(workers)] for i in range(len(workers))]
            futures = [pool.submit(lambda w, chunk: [check(w, *job) for job in chunk], workers[i], chunks[i])
                       for i in range(len(workers))]
            for future in futures:
                failures += [f for f in future.result() if f]
        for failure in failures[:20]:
            print("FAIL " + failure)
        print("%d of %d mutations failed" % (len(failures), len(jobs)))
        return 1 if failures else 0
    finally:
        shutil.rmtree(top, True)


if __name__ == "__main__":
    sys.exit(main())
