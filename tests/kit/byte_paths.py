#!/usr/bin/env python3
"""File names are bytes from end to end: a C and a Java source in a
directory whose name is no UTF-8 (d\\xe9x) or is UTF-8 (d\\xc3\\xa9x), under
LANG=C and under a UTF-8 locale, are instrumented with the kit (the Java
map in such a directory too, by VRN_MAP_DIR), built with warnings as
errors and run; the map names the source and the copy by their bytes, the
data record names the map by its bytes, and vrcov reads it all back and
reports the counts worked out by hand."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

C_SOURCE = b"int main(int c, char **v) {\n  (void)v;\n  if (c > 1)\n    return 1;\n  return 0;\n}\n"
JAVA_SOURCE = (b"public class M {\n  public static void main(String[] a) {\n    if (a.length > 1)\n"
               b"      System.out.println(a[0]);\n  }\n}\n")
# Run without arguments: main is entered once, and its condition (decision
# 1, on line 3 of both) is false once.
EXPECTED_LCOV = {"C": {b"FNDA": [b"1,main"], b"BRDA": [b"3,1,0,0", b"3,1,1,1"]},
                 "Java": {b"FNDA": [b"1,M::main"], b"BRDA": [b"3,1,0,0", b"3,1,1,1"]}}


def fields(path, tag):
    with open(path, "rb") as f:
        return [line.split(b"\t") for line in f.read().split(b"\n") if line.startswith(tag + b"\t")]


def lcov(path):
    found = {b"SF": [], b"FNDA": [], b"BRDA": []}
    with open(path, "rb") as f:
        for line in f.read().split(b"\n"):
            tag, _, value = line.partition(b":")
            if tag in found:
                found[tag].append(value)
    return found


def check(opts, work, locale, name, language):
    where = os.path.join(work, (locale + "-" + language).encode(), name)
    os.makedirs(where)
    env = dict(os.environ, LANG=locale, LC_ALL=locale, VRN_UTIL=os.path.join(REPO, "util"))
    env.pop("VRN_MAP_DIR", None)
    if language == "C":
        source = os.path.join(where, b"m.c")
        copy = os.path.join(where, b"m.inst.c")
        with open(source, "wb") as f:
            f.write(C_SOURCE)
        run = subprocess.run([opts.binary, "-batch", "-lang", "C", source], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
        map_path = copy + b".vrnmap"
        program = os.path.join(where, b"prog")
        build = [["gcc", "-Wall", "-Wextra", "-Werror", "-o", program, copy]]
        execute = [program]
        data = os.path.join(where, b"cov.data")
    else:
        # javac reads no file name that is not UTF-8 in the locale: the
        # copy goes to a directory of its own, its map to VRN_MAP_DIR
        # beside the source.
        source = os.path.join(where, b"M.java")
        out = os.path.join(work, (locale + "-java-copy-" + name.hex()).encode())
        with open(source, "wb") as f:
            f.write(JAVA_SOURCE)
        env["VRN_MAP_DIR"] = os.path.join(where, b"maps")
        run = subprocess.run([opts.binary, "-batch", "-lang", "Java", "-suffix", '""', "-o", out, source], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        copy = os.path.join(out, b"M.java")
        maps = os.listdir(os.path.join(where, b"maps")) if os.path.isdir(os.path.join(where, b"maps")) else []
        map_path = os.path.join(where, b"maps", maps[0]) if len(maps) == 1 else b"(no map)"
        classes = os.path.join(out, b"classes")
        build = [["javac", "-Xlint:all", "-Werror", "-d", classes, copy]]
        execute = ["java", "-cp", classes, "M"]
        # (Nor can the JVM write to such a directory.)
        data = os.path.join(out, b"cov.data")
    what = "%s, %s, %r" % (language, locale, name)
    if run.returncode != 0 or b"ERROR[" in run.stdout or not os.path.exists(copy):
        return ["%s: vrinst: %d %r" % (what, run.returncode, run.stdout)]
    with open(copy, "rb") as f:
        if b"TCL_ERROR" in f.read():
            return ["%s: a probe failed in the copy" % what]
    if not os.path.exists(map_path):
        return ["%s: no map at %r" % (what, map_path)]
    problems = []
    real = os.path.realpath
    if [f[1] for f in fields(map_path, b"source")] != [real(source)]:
        problems.append("%s: the map names the source %r" % (what, fields(map_path, b"source")))
    if [f[1] for f in fields(map_path, b"copy")] != [real(copy)]:
        problems.append("%s: the map names the copy %r" % (what, fields(map_path, b"copy")))
    for command in build:
        b = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if b.returncode != 0:
            return problems + ["%s: %s: %r" % (what, command[0], b.stdout[:2000])]
    subprocess.run(execute, env=dict(env, VRN_DATA=data), stdout=subprocess.DEVNULL, check=False)
    if not os.path.exists(data):
        return problems + ["%s: no data file" % what]
    if [f[4] for f in fields(data, b"record")] != [real(map_path)]:
        problems.append("%s: the data names the map %r, not %r" % (what, fields(data, b"record"), map_path))
    info = os.path.join(where, b"cov.info")
    r = subprocess.run([opts.vrcov, "--quiet", "--lcov", info, data], env=env, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT)
    if r.returncode != 0:
        return problems + ["%s: vrcov: %d %r" % (what, r.returncode, r.stdout)]
    report = lcov(info)
    if report[b"SF"] != [real(source)]:
        problems.append("%s: the report names the source %r" % (what, report[b"SF"]))
    for tag, want in EXPECTED_LCOV[language].items():
        if sorted(report[tag]) != want:
            problems.append("%s: %s %r, expected %r" % (what, tag.decode(), report[tag], want))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--vrcov", required=True)
    opts = parser.parse_args()
    opts.binary, opts.vrcov = os.path.abspath(opts.binary), os.path.abspath(opts.vrcov)
    languages = ["C"] + (["Java"] if shutil.which("javac") and shutil.which("java") else [])
    work = tempfile.mkdtemp(prefix="vrinst-byte-paths-").encode()
    problems = []
    try:
        for locale in ("C", "C.UTF-8"):
            for name in (b"d\xe9x", b"d\xc3\xa9x"):
                for language in languages:
                    problems += check(opts, work, locale, name, language)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for p in problems:
        print("FAIL " + p)
    print("byte paths (%s): %s" % (", ".join(languages), "failed" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
