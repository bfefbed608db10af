#!/usr/bin/env python3
"""The JDK's java.time, java.math, java.text and java.util (with their
subpackages: java.util.concurrent, regex, stream and the others) built
through vrjavac as a user's build
runs it, checked against the same build with javac.

The sources come from Debian's openjdk-17-source, obtained as the corpus
check obtains them (tests/corpus/corpus.py). One command builds them:
`javac -nowarn -XDignore.symbol.file --patch-module java.base=... -d DIR`
with every source named; the vrjavac build runs the same command with
vrjavac in javac's place. Then:

  - vrjavac must succeed and print nothing: no source compiled without
    coverage (its fallback), no message;
  - the corpus workloads (tests/corpus/JavaTimeWorkload.java and
    JavaUtilWorkload.java) and JavaTraceWorkload.java, which prints the
    frames of the stack traces of exceptions thrown inside these packages,
    print the same against both builds;
  - vrcov accepts the data of the vrjavac build's runs (status 0), and lists
    no switch, case or default among what it did not count;
  - every class of the plain build is in the vrjavac build, and for every
    method of such a class, each line of its LineNumberTable in the
    vrjavac build (javap -l) is one of the lines the plain build names for
    the same method: the code the kit adds reuses only the method's own
    lines, and no statement moves to another line.

One table line of figures is printed (sources, classes and methods compared,
methods whose line sets are equal). Status 0 when all holds, 1 otherwise, 77
(skipped) unless VRINST_REAL_BUILDS=1 with --when-asked, or when the sources
cannot be obtained.

    java_real_builds.py --bin build/bin [--cache DIR] [--keep] [--when-asked]
"""

import argparse
import bisect
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "corpus"))
import corpus  # noqa: E402  (the JDK's sources are obtained the same way)

SKIP = 77
MEMBERS = ["java.base/java/time/*", "java.base/java/math/*", "java.base/java/text/*", "java.base/java/util/*"]
WORKLOADS = [os.path.join(REPO, "tests", "corpus", "JavaTimeWorkload.java"),
             os.path.join(REPO, "tests", "corpus", "JavaUtilWorkload.java"),
             os.path.join(HERE, "JavaTraceWorkload.java")]
LINE = re.compile(r"^\s+line (\d+): \d+$")
UNCOUNTED_SWITCH = re.compile(r"^\S+:\d+: (switch|case|default)\b", re.M)


class Failure(Exception):
    pass


def line_tables(classes, rels):
    """{class file: (source file, {method: set of lines})} from javap -l -p,
    the class files given relative to `classes`."""
    tables = {}
    batch = 200
    for i in range(0, len(rels), batch):
        part = rels[i:i + batch]
        proc = subprocess.run(["javap", "-l", "-p"] + part, cwd=classes,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        out = proc.stdout.decode("utf-8", "replace")
        if proc.returncode != 0:
            raise Failure("javap failed in %s:\n%s" % (classes, out[-2000:]))
        # javap prints the classes in the order given, each after its
        # "Compiled from" line.
        chunks = re.split(r'^Compiled from "(.*)"$', out, flags=re.M)[1:]
        if len(chunks) != 2 * len(part):
            raise Failure("javap printed %d classes for %d files in %s" % (len(chunks) // 2, len(part), classes))
        for n, rel in enumerate(part):
            methods = {}
            current = None
            for text in chunks[2 * n + 1].splitlines():
                if text.startswith("  ") and not text.startswith("   ") and text.endswith(";"):
                    current = text.strip()
                    methods.setdefault(current, set())
                    continue
                m = LINE.match(text)
                if m and current is not None:
                    methods[current].add(int(m.group(1)))
            tables[rel] = (os.path.join(os.path.dirname(rel), chunks[2 * n]), methods)
    return tables


def another_between(entries, low, high, own):
    """Whether a method other than `own`, and not of a class nested in own's
    (a local class), names a line in [low, high), the entries being a
    source's sorted (line, (class file, method)) pairs."""
    nested = own[0][:-len(".class")] + "$"
    i = bisect.bisect_left(entries, (low,))
    while i < len(entries) and entries[i][0] < high:
        who = entries[i][1]
        if who != own and not (who[0] != own[0] and who[0].startswith(nested)):
            return True
        i += 1
    return False


def compare_lines(plain, inst):
    """The figures of the line tables' comparison, and the faults.

    A line of a method in vrjavac's class that javac names for none of that
    method's code must still lie in the method's own text: after its lines
    (none of another method of the same source lies between them), as the
    counting code of the method's entry takes the line of its head, and that
    of a case the line of its label."""
    plain_rels = sorted(os.path.relpath(p, plain) for p in glob.glob(os.path.join(plain, "**", "*.class"),
                                                                     recursive=True))
    missing = [r for r in plain_rels if not os.path.exists(os.path.join(inst, r))]
    common = [r for r in plain_rels if r not in missing]
    a = line_tables(plain, common)
    b = line_tables(inst, common)
    # Every line javac names in a source, with the method that names it.
    by_source = {}
    for rel in common:
        source, methods = a[rel]
        for method, lines in methods.items():
            by_source.setdefault(source, []).extend((line, (rel, method)) for line in lines)
    for entries in by_source.values():
        entries.sort()
    faults = ["%s: not built by vrjavac" % r for r in missing]
    methods_compared = equal = own_text = 0
    for rel in common:
        source, methods = a[rel]
        for method, lines in methods.items():
            if not lines:
                continue
            methods_compared += 1
            got = b[rel][1].get(method)
            if got is None:
                faults.append("%s: %s: not in vrjavac's class" % (rel, method))
                continue
            if got == lines:
                equal += 1
                continue
            first = min(lines)
            foreign = [line for line in sorted(got - lines)
                       if line > max(lines) or
                       (line < first and another_between(by_source[source], line, first, (rel, method)))]
            if foreign:
                faults.append("%s: %s: lines %s, which lie outside the method's text (javac: %s)"
                              % (rel, method, foreign, sorted(lines)))
            else:
                own_text += 1
    return {"classes": len(common), "methods": methods_compared, "equal": equal, "own_text": own_text}, faults


def check(args, work, src_zip):
    orig = os.path.join(work, "orig")
    os.makedirs(orig)
    corpus.run(["unzip", "-q", src_zip] + MEMBERS, cwd=orig)
    srcs = sorted(glob.glob(os.path.join(orig, "**", "*.java"), recursive=True))
    env = dict(os.environ)
    env.pop("VRN_DATA", None)
    env.pop("VRN_STRICT", None)
    env["VRN_CC_DIR"] = os.path.join(work, "vrcc")
    faults = []
    outputs = {}
    javac_args = ["-nowarn", "-XDignore.symbol.file", "--patch-module", "java.base=" + os.path.join(orig, "java.base")]
    wl = os.path.join(work, "workloads")
    corpus.run(["javac", "-d", wl] + WORKLOADS, env=env)
    data = os.path.join(work, "vrjavac.data")
    for name, javac in (("javac", "javac"), ("vrjavac", os.path.join(args.bin, "vrjavac"))):
        classes = os.path.join(work, name + "-classes")
        status, out = corpus.run([javac] + javac_args + ["-d", classes] + srcs, env=env, check=False)
        if status != 0:
            raise Failure("%s failed (status %d):\n%s" % (name, status, out[-4000:]))
        if name == "vrjavac" and out.strip():
            # A fallback warning, or any message javac would not have given.
            faults.append("vrjavac printed:\n" + out[-4000:])
        run_env = dict(env, VRN_DATA=data) if name == "vrjavac" else env
        outputs[name] = []
        for w in WORKLOADS:
            main_class = os.path.splitext(os.path.basename(w))[0]
            outputs[name].append(corpus.run(["java", "--patch-module", "java.base=" + classes, "-cp", wl, main_class],
                                            cwd=work, env=run_env, check=False))
    for w, p, v in zip(WORKLOADS, outputs["javac"], outputs["vrjavac"]):
        if p[0] != 0:
            faults.append("%s failed on javac's build:\n%s" % (os.path.basename(w), p[1][-2000:]))
        elif p != v:
            faults.append("%s differs:\n%s\n--- vrjavac's build:\n%s" % (os.path.basename(w), p[1][-2000:],
                                                                        v[1][-2000:]))
    status, report = corpus.run([os.path.join(args.bin, "vrcov"), data], env=env, check=False)
    if status != 0:
        faults.append("vrcov ended with status %d:\n%s" % (status, report[-2000:]))
    uncounted = report.split("\nNot counted:", 1)[1] if "\nNot counted:" in report else ""
    for m in UNCOUNTED_SWITCH.finditer(uncounted):
        faults.append("not counted: " + uncounted[m.start():uncounted.find("\n", m.start())])
    total = re.findall(r"^TOTAL.*$", report, re.M)
    figures, line_faults = compare_lines(os.path.join(work, "javac-classes"), os.path.join(work, "vrjavac-classes"))
    faults += line_faults
    figures["sources"] = len(srcs)
    figures["total"] = total[-1].split() if total else "-"
    return figures, faults


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(REPO, "build", "bin"))
    ap.add_argument("--cache", default=os.path.join(os.path.expanduser("~"), ".cache", "vrinst-corpus"))
    ap.add_argument("--keep", action="store_true", help="keep the work directory")
    ap.add_argument("--when-asked", action="store_true",
                    help="skip (status 77) unless the environment sets VRINST_REAL_BUILDS=1")
    args = ap.parse_args()
    if args.when_asked and os.environ.get("VRINST_REAL_BUILDS") != "1":
        print("real builds not asked for (set VRINST_REAL_BUILDS=1)")
        return SKIP
    args.bin = os.path.abspath(args.bin)
    os.makedirs(args.cache, exist_ok=True)
    try:
        src_zip = corpus.jdk_sources(args)
    except (corpus.Failure, OSError, IndexError) as e:
        print("the JDK's sources could not be obtained: %s" % e)
        return SKIP
    work = tempfile.mkdtemp(prefix="vrinst-javareal-")
    print("== the JDK's java.time, java.math, java.text and java.util (in %s)" % work, flush=True)
    try:
        try:
            figures, faults = check(args, work, src_zip)
        except (Failure, corpus.Failure) as e:
            print(e)
            return 1
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    for f in faults[:40]:
        print("  " + f)
    if len(faults) > 40:
        print("  ... and %d more" % (len(faults) - 40))
    print("sources %d, classes compared %d, methods compared %d: with equal lines %d, with javac's lines"
          " and lines of their own head or labels %d; vrcov: %s"
          % (figures["sources"], figures["classes"], figures["methods"], figures["equal"], figures["own_text"],
             " ".join(figures["total"])))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
