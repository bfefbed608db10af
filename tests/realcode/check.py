#!/usr/bin/env python3
"""Instruments real C and C++ sources found on the machine with the bundled
default side files and checks that every copy compiles wherever its original
does, and that the run reports no error.

The sources are those that Debian's development packages ship as examples or
sources (zlib, libpng, GoogleTest).  A source whose original does not compile
here (a missing header) is passed over.  Then the whole C++ standard library
of the installed g++ is instrumented in place of the original: a program that
includes every standard header must build and run with it.  Likewise the
java.util sources of an installed JDK (its src.zip) are instrumented, built
in place of the JDK's own and used to run a program.  Last, the samples in
tests/realcode/samples (modern C++ and Java constructs) are built and run as
they are and instrumented: each copy must print what its original prints.  When nothing is found
the check is skipped (exit status 77).
"""
import argparse
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKIP = 77

GTEST = "/usr/src/googletest"
GTEST_FLAGS = ["-std=c++17", "-I" + GTEST + "/googletest", "-I" + GTEST + "/googletest/include",
               "-I" + GTEST + "/googlemock", "-I" + GTEST + "/googlemock/include"]

# (glob, language, compiler, flags)
SOURCES = [
    ("/usr/share/doc/zlib1g-dev/examples/*.c", "C", "gcc", []),
    ("/usr/share/doc/libpng-dev/examples/*.c", "C", "gcc", []),
    (GTEST + "/googletest/src/*.cc", "C++", "g++", GTEST_FLAGS),
    (GTEST + "/googlemock/src/*.cc", "C++", "g++", GTEST_FLAGS),
]


def compiles(compiler, flags, path, include_dir):
    cmd = [compiler, "-fsyntax-only", "-w", "-I" + include_dir] + flags + [path]
    return subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).returncode == 0, cmd


ALL_HEADERS_PROGRAM = """\
#include <bits/stdc++.h>
int main() {
  std::vector<int> v{3, 1, 2};
  std::sort(v.begin(), v.end());
  std::map<std::string, int> m{{"a", 1}};
  std::ostringstream os;
  os << v[0] << m["a"];
  bool matched = std::regex_match("aab", std::regex("a+b"));
  return os.str() == "11" && matched ? 0 : 1;
}
"""


def check_standard_library(binary, work):
    """Instruments the C++ standard library headers and builds a program on
    them.  Returns None when there is no such library, else a list of problems."""
    major = subprocess.run(["g++", "-dumpversion"], stdout=subprocess.PIPE, text=True).stdout.strip()
    root = "/usr/include/c++/" + major
    arch = glob.glob("/usr/include/*-linux-gnu/c++/" + major)
    if not major or not os.path.isdir(root) or not arch:
        return None
    mirror = os.path.join(work, "stdlib")
    problems = []
    env = dict(os.environ, VRN_UTIL=os.path.join(REPO, "util"))
    for dirpath, _, names in os.walk(root):
        if not names:
            continue
        out_dir = os.path.join(mirror, os.path.relpath(dirpath, root))
        files = [os.path.join(dirpath, n) for n in sorted(names)]
        run = subprocess.run([binary, "-batch", "-lang", "C++", "-suffix", '""', "-o", out_dir] + files,
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0 or run.stderr:
            problems.append("%s: exit status %d\n%s" % (dirpath, run.returncode, run.stderr))
    program = os.path.join(work, "all_headers.cc")
    with open(program, "w") as f:
        f.write(ALL_HEADERS_PROGRAM)
    exe = os.path.join(work, "all_headers")
    build = subprocess.run(["g++", "-std=c++20", "-nostdinc++", "-I" + mirror, "-I" + arch[0], program, "-o", exe],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if build.returncode != 0:
        problems.append("the program does not build on the instrumented library:\n" +
                        "\n".join(build.stderr.splitlines()[:15]))
    elif subprocess.run([exe], env=dict(os.environ, VRN_DATA=os.path.join(work, "vrcov.data"))).returncode != 0:
        problems.append("the program built on the instrumented library fails")
    else:
        # The copies counted: vrcov reads the data file and the library's maps.
        vrcov = os.path.join(os.path.dirname(os.path.abspath(binary)), "vrcov")
        if os.path.exists(vrcov):
            report = subprocess.run([vrcov, os.path.join(work, "vrcov.data")], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, text=True)
            if report.returncode != 0 or "stl_algo.h" not in report.stdout:
                problems.append("vrcov on the library's counts: %d\n%s" % (report.returncode, report.stdout[-2000:]))
    return problems


JAVA_PROGRAM = """\
import java.util.*;
public class Main {
  public static void main(String[] args) {
    List<Integer> list = new ArrayList<>(List.of(5, 3, 9, 1));
    Collections.sort(list);
    Map<String, Integer> map = new HashMap<>();
    map.put("x", 1);
    map.merge("x", 2, Integer::sum);
    Calendar day = new GregorianCalendar(2020, Calendar.JANUARY, 2);
    System.out.println(String.format(Locale.ROOT, "%s %d %tF %08.3f", list, map.get("x"), day, Math.PI));
    System.out.println(new TreeMap<>(Map.of("b", 2, "a", 1)) + " " + Optional.of(3).map(x -> x * 2).get());
  }
}
"""
JAVA_EXPECTED = "[1, 3, 5, 9] 3 2020-01-02 0003.142\n{a=1, b=2} 6\n"


def check_java_util(binary, work):
    """Instruments java.util of a JDK that ships its sources, builds it in place
    of the JDK's own and runs a program on it.  None when there is no such JDK."""
    for src_zip in sorted(glob.glob("/usr/lib/jvm/*/lib/src.zip")):
        bin_dir = os.path.join(os.path.dirname(os.path.dirname(src_zip)), "bin")
        javac, java = os.path.join(bin_dir, "javac"), os.path.join(bin_dir, "java")
        if os.path.isfile(src_zip) and os.path.exists(javac) and os.path.exists(java):
            break
    else:
        return None
    import zipfile
    src = os.path.join(work, "jdk-src")
    with zipfile.ZipFile(src_zip) as z:
        names = [n for n in z.namelist() if re.fullmatch(r"java\.base/java/util/[A-Za-z0-9_]+\.java", n)]
        z.extractall(src, names)
    if not names:
        return None
    out = os.path.join(work, "jdk-inst", "java", "util")
    env = dict(os.environ, VRN_UTIL=os.path.join(REPO, "util"))
    files = sorted(os.path.join(src, n) for n in names)
    run = subprocess.run([binary, "-batch", "-lang", "Java", "-o", out] + files, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    problems = []
    if run.returncode != 0 or "ERROR[" in run.stdout or run.stderr:
        problems.append("instrumenting java.util: exit status %d\n%s%s" % (run.returncode, run.stdout, run.stderr))
    # javac wants the class name as the file name.
    for name in os.listdir(out):
        if name.endswith(".inst.java"):
            os.rename(os.path.join(out, name), os.path.join(out, name[:-len(".inst.java")] + ".java"))
    classes = os.path.join(work, "jdk-classes")
    build = subprocess.run([javac, "--patch-module", "java.base=" + os.path.join(work, "jdk-inst"), "-nowarn",
                            "-d", classes] + sorted(glob.glob(os.path.join(out, "*.java"))),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if build.returncode != 0:
        problems.append("the instrumented java.util does not compile:\n" + "\n".join(build.stdout.splitlines()[:15]))
        return problems
    program_dir = os.path.join(work, "jdk-main")
    os.makedirs(program_dir)
    with open(os.path.join(program_dir, "Main.java"), "w") as f:
        f.write(JAVA_PROGRAM)
    subprocess.run([javac, "-d", program_dir, os.path.join(program_dir, "Main.java")], check=True)
    result = subprocess.run([java, "--patch-module", "java.base=" + classes, "-cp", program_dir, "Main"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            env=dict(os.environ, VRN_DATA=os.path.join(work, "vrcov.data")))
    if result.returncode != 0 or result.stdout != JAVA_EXPECTED:
        problems.append("the program on the instrumented java.util printed:\n" + result.stdout)
        return problems
    # The counts reach the data file, also those of classes counted while the
    # JVM boots (AbstractCollection) or sets up its shutdown hooks
    # (IdentityHashMap).
    try:
        with open(os.path.join(work, "vrcov.data")) as f:
            records = re.findall(r"^record\t\S+\t\S+\t\d+\t.*/(\w+)\.inst\.java\.vrnmap$", f.read(), re.M)
    except OSError as e:
        records = []
        problems.append("no data file from the program on the instrumented java.util: %s" % e)
    missing = {"AbstractCollection", "IdentityHashMap", "HashMap", "ArrayList", "TreeMap", "Optional"} - set(records)
    if missing and not problems:
        problems.append("the data file lacks the counts of " + ", ".join(sorted(missing)))
    # And the report tool reads it with the maps.
    vrcov = os.path.join(os.path.dirname(os.path.abspath(binary)), "vrcov")
    if os.path.exists(vrcov) and not problems:
        report = subprocess.run([vrcov, "--quiet", os.path.join(work, "vrcov.data")],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if report.returncode != 0:
            problems.append("vrcov on the data file of java.util: status %d\n%s" % (report.returncode, report.stdout))
    return problems


SAMPLES = os.path.join(REPO, "tests", "realcode", "samples")


def run_output(argv, data=None):
    env = dict(os.environ, VRN_DATA=data) if data else None
    result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60, env=env)
    return result.returncode, result.stdout


def check_samples(binary, work):
    """Yields (name, problems) for each sample whose toolchain is here."""
    env = dict(os.environ, VRN_UTIL=os.path.join(REPO, "util"))
    javac = shutil.which("javac")
    java = shutil.which("java")
    for name in sorted(os.listdir(SAMPLES)):
        src = os.path.join(SAMPLES, name)
        stem, ext = os.path.splitext(name)
        if ext == ".java" and not (javac and java):
            continue
        out = os.path.join(work, "samples", stem)
        os.makedirs(out, exist_ok=True)
        lang = "Java" if ext == ".java" else "C++"
        run = subprocess.run([binary, "-batch", "-lang", lang, "-suffix", '""', "-o", os.path.join(out, "inst"), src],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        problems = []
        if run.returncode != 0 or "ERROR[" in run.stdout or run.stderr:
            problems.append("vrinst: %d\n%s%s" % (run.returncode, run.stdout, run.stderr))
        outputs = []
        for variant, path in (("original", src), ("copy", os.path.join(out, "inst", name))):
            if ext == ".java":
                classes = os.path.join(out, variant)
                status, text = run_output([javac, "-d", classes, path])
                if status == 0:
                    status, text = run_output([java, "-cp", classes, stem], os.path.join(out, "vrcov.data"))
            else:
                exe = os.path.join(out, variant)
                status, text = run_output(["g++", "-std=c++20", "-o", exe, path])
                if status == 0:
                    status, text = run_output([exe], os.path.join(out, "vrcov.data"))
            if status != 0:
                problems.append("the %s does not build or run:\n%s" % (variant, "\n".join(text.splitlines()[:10])))
            outputs.append(text)
        if not problems and outputs[0] != outputs[1]:
            problems.append("the copy prints %r, the original %r" % (outputs[1], outputs[0]))
        yield name, problems


def check_source(binary, src, lang, compiler, flags, out_dir):
    """Instruments one source; None when its original does not compile here,
    else (problems, number of functions)."""
    src_dir = os.path.dirname(src)
    ok, _ = compiles(compiler, flags, src, src_dir)
    if not ok:
        return None
    env = dict(os.environ, VRN_UTIL=os.path.join(REPO, "util"))
    run = subprocess.run([binary, "-batch", "-lang", lang, "-o", out_dir, src], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    stem, ext = os.path.splitext(os.path.basename(src))
    copy = os.path.join(out_dir, stem + ".inst" + ext)
    problems = []
    begins = 0
    if run.returncode != 0:
        problems.append("exit status %d" % run.returncode)
    if "ERROR[" in run.stdout or run.stderr:
        problems.append("messages:\n" + run.stdout + run.stderr)
    if not os.path.exists(copy):
        problems.append("no copy written")
    else:
        ok, cmd = compiles(compiler, flags, copy, src_dir)
        if not ok:
            err = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
            problems.append("the copy does not compile:\n" + "\n".join(err.splitlines()[:15]))
        with open(copy, errors="replace") as f:
            begins = len(re.findall(r"/\* function begin \*/", f.read()))
    return problems, begins


def report(name, problems, detail=""):
    if problems:
        print("FAIL %s" % name)
        for p in problems:
            print("  " + p.replace("\n", "\n  "))
    else:
        print("ok   %s%s" % (name, detail))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    opts = parser.parse_args()

    checked = failed = 0
    work = tempfile.mkdtemp(prefix="vrinst-realcode-")
    try:
        jobs = []
        for pattern, lang, compiler, flags in SOURCES:
            for src in sorted(glob.glob(pattern)):
                jobs.append((src, lang, compiler, flags, os.path.join(work, str(len(jobs)))))
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = pool.map(lambda job: check_source(opts.binary, *job), jobs)
            for job, result in zip(jobs, results):
                if result is None:
                    continue
                problems, begins = result
                checked += 1
                failed += 1 if problems else 0
                report(job[0], problems, " (%d functions)" % begins)
        problems = check_standard_library(opts.binary, work)
        if problems is not None:
            checked += 1
            failed += 1 if problems else 0
            report("the C++ standard library, instrumented: a program on every header builds and runs", problems)
        problems = check_java_util(opts.binary, work)
        if problems is not None:
            checked += 1
            failed += 1 if problems else 0
            report("java.util of the JDK, instrumented: builds and runs a program", problems)
        for name, problems in check_samples(opts.binary, work):
            checked += 1
            failed += 1 if problems else 0
            report("sample %s, instrumented: builds and prints what the original prints" % name, problems)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if checked == 0:
        print("no real sources found: skipped")
        return SKIP
    print("realcode: %d passed, %d failed" % (checked - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
