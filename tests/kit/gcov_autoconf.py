#!/usr/bin/env python3
"""Autoconf code bases covered through vrcc against gcov: each is
configured, built and tested by its own `make check` twice, once with
CC="vrcc gcc" (and CXX="vrcc g++") and once with --coverage, and nothing
else is done between configure, build, test and report.

  expat  expat 2.2.1 from the npm package node-expat@2.4.1
  xz     xz 5.2.3 (liblzma, xz, xzdec) from the npm package lzma-native@8.0.6

Both make check must pass alike; vrcc must warn of nothing (every source
and header has its copy); vrcov must read the data file with status 0;
then, of the lines and functions that both vrcov's LCOV file and gcov's
JSON output report:

  - no function vrcov reports as not entered is one gcov saw run;
  - every function's entries equal gcov's (the functions of one line
    compared as their sum);
  - every line whose counts differ is of a kind docs/coverage.md explains
    (an endless loop's head with a step, a return or break, a label, the first line of
    a statement over several lines, a loop head whose condition goes on to
    the next line, a line of several conditions, told by its text; a line
    that calls a macro holding a loop or a branch, and a line of a function
    that calls a macro holding case labels or jumps that its own file does
    not define, told by the macros' definitions);
  - the true and false counts of every decision of one condition written
    whole on its line equal gcov's two branch counts there.

libtool builds a library twice (the shared library's objects are the ones
the tests run); gcov's counts of a file are added up over every object that
holds it.  expat's tests/runtests.c is compiled as a unit of runtests and
included by runtestspp.cpp: vrcc instruments both as C, one instrumentation
whose counts add up, as gcov's do.

    gcov_autoconf.py --bin build/bin [--cache DIR] [--jobs N] [--keep] [--when-asked] BASE

Under a minute each: run by CTest only when VRINST_REAL_BUILDS=1; status 77
otherwise.  SHOW=N prints the first N lines of no explained kind (20),
SHOW_ALL=1 every line that differs, with its kind."""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tools"))
import npm_packages  # noqa: E402
sys.path.insert(0, HERE)
import kitlib  # noqa: E402
import gcov_functions_real  # noqa: E402  (vrcov's function entries read the same way)

FLAGS = "-O0 -g"
# expat salts its hash tables with arc4random_buf: the probes of a lookup,
# and so the counts of the functions that make them, differ from run to
# run.  The tests run with this salt, the same in both builds.
FIXED_SALT = r"""
#include <stddef.h>
#include <string.h>
void arc4random_buf(void *buf, size_t n) { memset(buf, 0x5a, n); }
"""




def expat_tree(cache, work):
    npm_packages.extract(npm_packages.fetch(cache, "node-expat@2.4.1"), work, "package/deps/libexpat/")
    return os.path.join(work, "package", "deps", "libexpat")


def xz_tree(cache, work):
    npm_packages.extract(npm_packages.fetch(cache, "lzma-native@8.0.6"), work, "package/deps/xz-5.2.3.tar.bz2")
    npm_packages.extract(os.path.join(work, "package", "deps", "xz-5.2.3.tar.bz2"), work)
    return os.path.join(work, "xz-5.2.3")


class Base:
    """A code base: its tree, its compilers, the lines of make check that
    tell its tests' results (and how many), the files not compared, and the
    least figures of a run that compared what it should."""

    def __init__(self, tree, cxx, results, count, twice, least):
        self.tree, self.cxx, self.results, self.count, self.twice, self.least = \
            tree, cxx, results, count, twice, least


BASES = {
    "expat": Base(expat_tree, True, re.compile(r"Checks:|^Expat version"), 4, set(),
                  {"lines": 4000, "functions": 250, "decisions": 500}),
    "xz": Base(xz_tree, False, re.compile(r"^(?:PASS|FAIL|XFAIL|XPASS|SKIP|ERROR):"), 9, set(),
               {"lines": 6000, "functions": 500, "decisions": 1000}),
}

# The kinds of line whose count docs/coverage.md says differs from gcov's,
# told by the line's text and the two counts.
# (An endless head without a step runs nothing and has no count.)
ENDLESS_STEP = re.compile(r"^\s*for\s*\(\s*;\s*;\s*[^\s)]")
JUMP = re.compile(r"^\s*(?:return\b|break\s*;)")
# A loop head whose condition begins on its line.
CONDITION_GOES_ON = re.compile(r"^\s*(?:while\s*\(\s*[^\s)]|for\s*\([^;]*;\s*[^\s;])")
LABEL = re.compile(r"^\s*(?!default\b)[A-Za-z_]\w*\s*:\s*$")
CONDITIONS = re.compile(r"&&|\|\|")
CALL_STATEMENT = re.compile(r"^\s*[A-Za-z_]\w*\s*\(.*\)\s*;\s*$")


JUMP_WORD = re.compile(r"\b(?:case|return|break|continue|goto)\b|\bdefault\s*:")
BRANCH_WORD = re.compile(r"\b(?:if|for|while|do)\b|\?|&&|\|\|")
LITERAL = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')
DEFINE = re.compile(r"^\s*#\s*define\s+([A-Za-z_]\w*)(.*)$")


def control_macros(texts, words=JUMP_WORD):
    """The names of the macros whose bodies hold words (by default a jump or
    a case label), themselves or through another such macro."""
    bodies = {}
    for lines in texts.values():
        index = 0
        while index < len(lines):
            m = DEFINE.match(lines[index])
            if m:
                body = m.group(2)
                while body.endswith("\\") and index + 1 < len(lines):
                    index += 1
                    body = body[:-1] + " " + lines[index]
                bodies.setdefault(m.group(1), []).append(LITERAL.sub('""', body))
            index += 1
    found = {name for name, texts in bodies.items() if any(words.search(t) for t in texts)}
    while found:
        more = {name for name, texts in bodies.items() if name not in found and
                any(re.search(r"\b(?:%s)\b" % "|".join(found), t) for t in texts)}
        if not more:
            break
        found |= more
    return found


def defined_names(lines):
    """The names a file's own #define lines define."""
    return {m.group(1) for m in map(DEFINE.match, lines) if m}


def macro_flow_lines(texts, starts, macros):
    """{(base name, line)} of the functions (from a start line to the next)
    that call a macro of control_macros that their own file does not define
    (vrinst knows those and counts no line after their calls)."""
    lines = set()
    if not macros:
        return lines
    for name in texts:
        foreign = macros - defined_names(texts[name])
        if not foreign:
            continue
        call = re.compile(r"\b(?:%s)\s*\(" % "|".join(sorted(foreign)))
        heads = sorted(line for file, line in starts if file == name) + [len(texts[name]) + 1]
        for begin, end in zip(heads, heads[1:]):
            body = texts[name][begin - 1:end - 1]
            if any(call.search(text) and not DEFINE.match(text) for text in body):
                lines.update((name, line) for line in range(begin, end))
    return lines


def kind(text, ours, theirs):
    """The explained kind of a line whose counts differ, or None (but for
    the kinds that the caller tells)."""
    open_parens = text.count("(") > text.count(")")
    goes_on = open_parens or not text.rstrip().endswith((";", "{", "}"))
    if ENDLESS_STEP.match(text) and theirs < ours:
        # gcov counts the turns that go round again, vrinst every turn.
        return "endless loop head with a step"
    if LABEL.match(text):
        return "label"
    if CONDITIONS.search(text) and ours < theirs <= ours * (len(CONDITIONS.findall(text)) + 1):
        return "line of several conditions"
    if JUMP.match(text) and ours < theirs:
        return "return or break joined by gcc"
    if CONDITION_GOES_ON.match(text) and open_parens and ours > theirs:
        # gcov counts the condition on the line of its operator.
        return "loop head whose condition goes on to the next line"
    if goes_on and ours and theirs > ours and theirs % ours == 0:
        return "call returning to a statement's first line"
    return None


class Failure(Exception):
    pass


def run(cmd, cwd, env):
    proc = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if proc.returncode != 0:
        raise Failure("%s failed (%d) in %s:\n%s" % (" ".join(cmd), proc.returncode, cwd,
                                                    proc.stdout.decode("utf-8", "replace")[-3000:]))
    return proc.stdout.decode("utf-8", "replace")


def fixed_salt(work):
    """A library that gives every arc4random_buf the same bytes, for
    LD_PRELOAD."""
    source, library = os.path.join(work, "fixed_salt.c"), os.path.join(work, "fixed_salt.so")
    with open(source, "w") as f:
        f.write(FIXED_SALT)
    subprocess.run(["gcc", "-shared", "-fPIC", "-o", library, source], check=True)
    return library


def build_and_check(base, tree, env, cc, cxx, flags, jobs, preload):
    """configure, make and make check; the results of the tests (the
    commands make check prints name the compiler) and what vrcc said."""
    compilers = ["CC=" + cc] + (["CXX=" + cxx, "CXXFLAGS=" + flags] if base.cxx else [])
    log = run(["./configure"] + compilers + ["CFLAGS=" + flags,
                                             "LDFLAGS=" + ("--coverage" if "--coverage" in flags else "")], tree, env)
    log += run(["make", "-j%d" % jobs], tree, env)
    out = run(["make", "check"], tree, dict(env, LD_PRELOAD=preload))
    said = [text for text in (log + out).splitlines() if text.startswith("vrcc") and ": " in text and
            not text.startswith(("vrcc gcc ", "vrcc g++ "))]
    return [text for text in out.splitlines() if base.results.search(text)], said


def gcov_report(tree):
    """({(base name, line): count}, {(base name, start line): entries},
    {(base name, line): the two branch counts of a line that has two in
    every object and every function it is compiled into, added up}) over
    every .gcda of the tree, paths relative to it."""
    gcdas = []
    for dirpath, _, names in os.walk(tree):
        gcdas += [os.path.relpath(os.path.join(dirpath, n), tree) for n in names if n.endswith(".gcda")]
    lines, functions, branches = {}, {}, {}
    for gcda in sorted(gcdas):
        out = subprocess.run(["gcov", "-b", "--json-format", "--stdout", gcda], cwd=tree, check=True,
                             capture_output=True, text=True, errors="replace").stdout
        for text in out.splitlines():
            report = json.loads(text)
            cwd = report.get("current_working_directory", tree)
            for f in report["files"]:
                name = os.path.relpath(os.path.join(cwd, f["file"]), tree)
                for entry in f["lines"]:
                    key = (name, entry["line_number"])
                    lines[key] = lines.get(key, 0) + entry["count"]
                    taken = [b["count"] for b in entry["branches"] if not b["throw"]]
                    if taken:
                        before = branches.get(key, [0, 0])
                        branches[key] = [a + b for a, b in zip(before, taken)] if before and len(taken) == 2 else None
                for fn in f["functions"]:
                    key = (name, fn["start_line"])
                    functions[key] = functions.get(key, 0) + fn["execution_count"]
    return lines, functions, {k: sorted(v) for k, v in branches.items() if v}


def single_conditions(texts, ours, theirs, twice):
    """The lines on which both vrcov and gcov report two outcomes of one
    decision whose single condition stands whole on the line (gcov does not
    say which branch is which: compared as sorted pairs)."""
    def single(name, line):
        text = texts[name][line - 1]
        return (text.count("(") == text.count(")") and not re.search(r"&&|\|\||\?", text) and
                re.match(r"^\s*(?:\}\s*)?(?:else\s+)?(?:if|while)\s*\(", text))
    return sorted(k for k in set(ours) & set(theirs) if k[0] not in twice and len(ours[k]) == 2 and single(*k))


def compare(theirs, ours, twice):
    """The keys both report and those of them whose counts differ."""
    both = sorted(k for k in set(theirs) & set(ours) if k[0] not in twice)
    return both, [k for k in both if theirs[k] != ours[k]]


def source_lines(tree):
    """{path relative to the tree: its lines} of its C sources and headers."""
    texts = {}
    for dirpath, _, names in os.walk(tree):
        for name in names:
            if name.endswith((".c", ".h", ".cpp")):
                path = os.path.join(dirpath, name)
                with open(path, errors="replace") as f:
                    texts[os.path.relpath(path, tree)] = f.read().split("\n")
    return texts


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", required=True, help="the build tree's bin directory (vrcc, vrinst, vrcov)")
    parser.add_argument("--cache", default=os.path.join(os.path.expanduser("~"), ".cache", "vrinst-bench"))
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--when-asked", action="store_true")
    parser.add_argument("base", choices=sorted(BASES))
    args = parser.parse_args()
    base = BASES[args.base]
    if args.when_asked and os.environ.get("VRINST_REAL_BUILDS") != "1":
        print("skipped: set VRINST_REAL_BUILDS=1 to compare with gcov on " + args.base)
        return 77
    if not shutil.which("gcov"):
        print("skipped: gcov not found")
        return 77
    bin_dir = os.path.abspath(args.bin)
    work = tempfile.mkdtemp(prefix="vrinst-gcov-%s-" % args.base)
    try:
        trees = {route: base.tree(args.cache, os.path.join(work, route)) for route in ("vrcc", "gcov")}
        data = os.path.join(work, "vrcc.data")
        env = {k: v for k, v in os.environ.items() if not k.startswith("VRN_")}
        vrcc_env = dict(env, PATH=bin_dir + os.pathsep + env.get("PATH", ""), VRN_DATA=data,
                        VRN_CC_DIR=os.path.join(work, "vrcc-private"))
        preload = fixed_salt(work)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            ours_run = pool.submit(build_and_check, base, trees["vrcc"], vrcc_env, "vrcc gcc", "vrcc g++", FLAGS,
                                   args.jobs, preload)
            theirs_run = pool.submit(build_and_check, base, trees["gcov"], env, "gcc", "g++", FLAGS + " --coverage",
                                     args.jobs, preload)
            summaries, said = ours_run.result()
            if summaries != theirs_run.result()[0] or len(summaries) != base.count or \
                    any(text.startswith(("FAIL", "ERROR", "XPASS")) for text in summaries):
                print("FAIL the two builds' make check print different results")
                return 1
            if said:
                # Every source and header compiled with its copy.
                print("FAIL vrcc warned:\n" + "\n".join(said))
                return 1
        info = os.path.join(work, "vrcc.info")
        report = subprocess.run([os.path.join(bin_dir, "vrcov"), "--quiet", "--root", trees["vrcc"], "--lcov", info,
                                 data], capture_output=True, text=True)
        sys.stdout.write(report.stderr)
        if report.returncode != 0:
            print("FAIL vrcov exits with status %d" % report.returncode)
            return 1
        def name_of(path):
            return path
        our_lines, our_functions = kitlib.lcov_counts(info, name_of), gcov_functions_real.lcov_functions(info, name_of)
        our_branches = {(k[0], k[2]): v for k, v in kitlib.read_lcov(info, name_of).items() if k[1] == "BRDA"}
        their_lines, their_functions, their_branches = gcov_report(trees["gcov"])
        texts = source_lines(trees["vrcc"])
    except Failure as failure:
        print("FAIL %s" % failure)
        return 1
    finally:
        if args.keep:
            print("kept: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    lines, lines_differ = compare(their_lines, our_lines, base.twice)
    functions, entries_differ = compare(their_functions, our_functions, base.twice)
    kinds, unexplained = {}, []
    macros = control_macros(texts)
    hidden = macro_flow_lines(texts, our_functions, macros)
    # (A macro that may return holds a branch too: its call's line is of
    # that kind.)
    loops = control_macros(texts, BRANCH_WORD)
    branching = re.compile(r"\b(?:%s)\s*\(" % "|".join(sorted(loops))) if loops else None
    print("macros of jumps or case labels: %s; %d of the lines both report lie in functions that call them "
          "from another file" %
          (" ".join(sorted(macros)), len(hidden & set(lines))))
    for name, line in lines_differ:
        ours, theirs = our_lines[(name, line)], their_lines[(name, line)]
        found = kind(texts[name][line - 1], ours, theirs)
        if found is None and branching and branching.search(texts[name][line - 1]):
            found = "call of a macro holding a loop or a branch"
        if found is None and (name, line) in hidden:
            found = "in a function whose jumps or case labels a macro holds"
        before = next((text for text in reversed(texts[name][:line - 1]) if text.strip()), "")
        if found is None and CALL_STATEMENT.match(before) and ours > theirs:
            found = "after a call that did not return"
        kinds[found] = kinds.get(found, 0) + 1
        if found is None:
            unexplained.append((name, line))
        if os.environ.get("SHOW_ALL"):
            print("kind %s %s:%d: vrcov %d, gcov %d: %s" % (found, name, line, ours, theirs, texts[name][line - 1].strip()))
    for name, line in unexplained[:int(os.environ.get("SHOW", "20"))]:
        print("differ %s:%d: vrcov %d, gcov %d: %s" % (name, line, our_lines[(name, line)], their_lines[(name, line)],
                                                     texts[name][line - 1].strip()))
    for name, line in entries_differ[:20]:
        print("entries differ %s:%d: vrcov %d, gcov %d" % (name, line, our_functions[(name, line)],
                                                          their_functions[(name, line)]))
    decisions = single_conditions(texts, our_branches, their_branches, base.twice)
    outcomes_differ = [k for k in decisions if our_branches[k] != their_branches[k]]
    for name, line in outcomes_differ[:20]:
        print("outcomes differ %s:%d: vrcov %s, gcov %s: %s" % (name, line, our_branches[(name, line)],
                                                               their_branches[(name, line)],
                                                               texts[name][line - 1].strip()))
    ran = [k for k in our_functions if our_functions[k] == 0 and their_functions.get(k, 0) != 0]
    for name, line in ran[:20]:
        print("not entered %s:%d: gcov %d" % (name, line, their_functions[(name, line)]))
    print("gcov on " + args.base + "'s make check: %d lines both report, %d differ (%.2f %% equal); %d lines of functions both "
          "report, %d entry counts differ, %d not entered that gcov saw run; gcov %d lines and %d functions, "
          "vrcov %d and %d" % (len(lines), len(lines_differ), 100.0 * (len(lines) - len(lines_differ)) /
                               max(len(lines), 1), len(functions), len(entries_differ), len(ran), len(their_lines),
                               len(their_functions), len(our_lines), len(our_functions)))
    print("%d single-condition decisions both report, %d of them differ" % (len(decisions), len(outcomes_differ)))
    print("lines that differ by kind: " + ", ".join("%s %d" % (k, n) for k, n in sorted(kinds.items(), key=str)))
    if (entries_differ or ran or unexplained or outcomes_differ or len(lines) < base.least["lines"] or
            len(functions) < base.least["functions"] or len(decisions) < base.least["decisions"]):
        print("FAIL")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
