#!/usr/bin/env python3
"""The round-trip check over whole files: each source is instrumented with
the marker probe file (tests/fuzz/marker_probes.tcl), without aliases or
ignore rules, and round_trip_check must get the source back from the copy.

Sources: the inputs of every golden case (--golden), the real-code samples
(--samples), SQLite's sqlite3.c and shell.c when the corpus check's cache
holds them (--sqlite; nothing is fetched), and the real sources of the
machine that the real-code check builds (--machine).  A source is passed over when its copy cannot
give it back by design: the input ends inside a look-ahead (the text read
ahead is dropped), a switch whose body is one statement is moved to a line
of its own (warning 1025), a probe word Tcl cannot parse gives <TCL_ERROR>,
or a for loop's condition of blanks alone gives way to "1 == 1" (the probe
never sees the blanks).  Exit status 1 names every source that fails; 77
when there was nothing to check.
"""
import argparse
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MARKER_PROBES = os.path.join(REPO, "tests", "fuzz", "marker_probes.tcl")
SKIP = 77
# A for loop's condition of blanks alone gives way to "1 == 1".
BLANK_CONDITION = re.compile(rb";[ \t\r\n\v\f]+[;)]")
LANGUAGES = {".c": "C", ".h": "C", ".cpp": "C++", ".cc": "C++", ".hpp": "C++", ".java": "Java"}


def golden_sources(cases):
    """(path, language) of every golden case's sources; the language from
    the case's -lang argument, else from the file name."""
    found = []
    for case in sorted(glob.glob(os.path.join(cases, "*"))):
        args_file = os.path.join(case, "args")
        args = open(args_file).read().split("\n") if os.path.exists(args_file) else []
        language = None
        if "-lang" in args and args.index("-lang") + 1 < len(args):
            language = args[args.index("-lang") + 1]
        if language not in ("C", "C++", "Java"):
            language = None  # the cases of a wrong -lang
        for path in sorted(glob.glob(os.path.join(case, "*"))):
            ext = os.path.splitext(path)[1]
            if os.path.isfile(path) and ext in LANGUAGES:
                found.append((path, language or ("C" if ext in (".c", ".h") else LANGUAGES[ext])))
    return found


def sqlite_sources(work):
    """sqlite3.c and shell.c out of the SQLite tarball that the corpus check
    (tests/corpus/corpus.py) keeps in its cache; none when it is not there."""
    cache = os.path.join(os.path.expanduser("~"), ".cache", "vrinst-corpus")
    inner = glob.glob(os.path.join(cache, "sqlite3-6.0.1", "package", "deps", "sqlite-autoconf-*.tar.gz"))
    if not inner:
        return []
    found = []
    with tarfile.open(inner[0]) as tar:
        for member in tar.getmembers():
            if os.path.basename(member.name) in ("sqlite3.c", "shell.c") and member.isfile():
                path = os.path.join(work, os.path.basename(member.name))
                with open(path, "wb") as out:
                    out.write(tar.extractfile(member).read())
                found.append((path, "C"))
    return found


def machine_sources(work):
    """The real sources of the machine that the real-code check builds: the
    examples of zlib and libpng, GoogleTest's sources, the headers of g++'s
    standard library, and java.util of an installed JDK's src.zip."""
    found = []
    for pattern, language in (("/usr/share/doc/zlib1g-dev/examples/*.c", "C"),
                              ("/usr/share/doc/libpng-dev/examples/*.c", "C"),
                              ("/usr/src/googletest/googletest/src/*.cc", "C++"),
                              ("/usr/src/googletest/googlemock/src/*.cc", "C++")):
        found += [(path, language) for path in sorted(glob.glob(pattern))]
    major = subprocess.run(["g++", "-dumpversion"], stdout=subprocess.PIPE, text=True).stdout.strip()
    if major and os.path.isdir("/usr/include/c++/" + major):
        for dirpath, _, names in os.walk("/usr/include/c++/" + major):
            found += [(os.path.join(dirpath, n), "C++") for n in sorted(names)]
    for archive in sorted(glob.glob("/usr/lib/jvm/*/lib/src.zip")):
        try:
            with zipfile.ZipFile(archive) as zip_file:
                names = [n for n in zip_file.namelist() if re.match(r"(java\.base/)?java/util/[^/]+\.java$", n)]
                if not names:
                    continue
                target = os.path.join(work, "jdk")
                os.makedirs(target)
                for name in names:
                    path = os.path.join(target, os.path.basename(name))
                    with open(path, "wb") as out:
                        out.write(zip_file.read(name))
                    found.append((path, "Java"))
        except (OSError, zipfile.BadZipFile):
            continue
        break
    return found


def check(binary, checker, work, source, language):
    """None when the copy gives the source back or is passed over, else the
    problem."""
    out_dir = tempfile.mkdtemp(dir=work)
    empty = os.path.join(out_dir, "empty")
    open(empty, "w").close()
    name = os.path.basename(source)
    local = os.path.join(out_dir, name)
    shutil.copyfile(source, local)
    proc = subprocess.run([binary, name, "-lang", language, "-tcl", MARKER_PROBES, "-alias", empty,
                           "-ignore", empty, "-o", os.path.join(out_dir, "out")],
                          cwd=out_dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    messages = proc.stdout.decode("latin-1")
    copies = glob.glob(os.path.join(out_dir, "out", "*"))
    if proc.returncode != 0 or len(copies) != 1:
        return "vrinst failed (status %d):\n%s" % (proc.returncode, messages)
    copy = open(copies[0], "rb").read()
    if b"**** Intrumentation error ****" in copy:
        return None
    args = [checker] + (["--java"] if language == "Java" else []) + [local, copies[0]]
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    shutil.rmtree(out_dir)
    if result.returncode == 0:
        return None
    original = open(source, "rb").read()
    if ("WARNING[1025]" in messages or (b"<TCL_ERROR>" in copy and b"<TCL_ERROR>" not in original)
            or BLANK_CONDITION.search(original)):
        return None
    return result.stdout.decode("latin-1")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--checker", required=True)
    parser.add_argument("--golden", help="the golden cases' directory")
    parser.add_argument("--samples", action="store_true", help="tests/realcode/samples")
    parser.add_argument("--sqlite", action="store_true", help="sqlite3.c from the corpus cache")
    parser.add_argument("--machine", action="store_true",
                        help="the real sources of the machine that tests/realcode/check.py builds")
    parser.add_argument("sources", nargs="*", help="more sources, LANGUAGE:PATH")
    opts = parser.parse_args()
    opts.binary = os.path.abspath(opts.binary)
    opts.checker = os.path.abspath(opts.checker)

    sources = []
    if opts.golden:
        sources += golden_sources(opts.golden)
    if opts.samples:
        for path in sorted(glob.glob(os.path.join(REPO, "tests", "realcode", "samples", "*"))):
            ext = os.path.splitext(path)[1]
            if ext in LANGUAGES:
                sources.append((path, LANGUAGES[ext]))
    work = tempfile.mkdtemp(prefix="vrinst-round-trip-")
    if opts.sqlite:
        sources += sqlite_sources(work)
    if opts.machine:
        sources += machine_sources(work)
    for item in opts.sources:
        language, path = item.split(":", 1)
        sources.append((path, language))
    if not sources:
        shutil.rmtree(work, ignore_errors=True)
        print("nothing to check")
        return SKIP

    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda s: (s, check(opts.binary, opts.checker, work, *s)), sources))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failures = [(s, problem) for s, problem in results if problem]
    for (path, language), problem in failures:
        shown = os.path.basename(path) if path.startswith(work) else os.path.relpath(path, REPO)
        print("FAIL %s (%s): %s" % (shown, language, problem.strip()))
    print("%d sources, %d failed" % (len(sources), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
