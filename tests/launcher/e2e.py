#!/usr/bin/env python3
"""End-to-end checks of the compiler launchers vrcc and vrjavac.

Each check builds a small project of its own in a fresh temporary directory
with its usual commands, the launcher set as the build's compiler, and
compares what the program does with what its source says. Checks that need a
tool the machine lacks (ccache, distcc, ninja) are skipped and named.

    e2e.py --bin build/bin [--only NAME] [--keep]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import time

BIN = ""
KEEP = False
FAILURES = []
SKIPPED = []


def write(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(textwrap.dedent(text).lstrip("\n"))


def run(cmd, cwd, env=None, check=True):
    proc = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if check and proc.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s%s" % (" ".join(cmd), proc.returncode, proc.stdout, proc.stderr))
    return proc


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def launcher_env(work, **extra):
    env = dict(os.environ)
    env["PATH"] = BIN + os.pathsep + env.get("PATH", "")
    env["VRN_CC_DIR"] = os.path.join(work, "vrcc-private")
    env["VRN_DATA"] = os.path.join(work, "vrcov.data")
    for key in ("VRN_INCLUDE", "VRN_EXCLUDE", "VRN_STRICT", "VRN_VRINST", "VRN_MAP_DIR", "VRN_CC_ACTIVE",
                "VRN_HEADERS"):
        env.pop(key, None)
    env.update(extra)
    return env


def copies(env):
    """Base names of the sources that have an instrumented copy."""
    root = env["VRN_CC_DIR"]
    found = set()
    for dirpath, dirs, names in os.walk(root):
        if dirpath == root and "headers" in dirs:
            dirs.remove("headers")
        if os.path.basename(dirpath) == "raw":
            found.update(n for n in names if not n.endswith((".vrnmap", ".vrnlines")))
    return found


def header_copies(env):
    """Base names of the included files compiled from counted copies."""
    store = os.path.join(env["VRN_CC_DIR"], "headers")
    found = set()
    for name in os.listdir(store) if os.path.isdir(store) else []:
        state = os.path.join(store, name, "state")
        if os.path.exists(state) and open(state).read().endswith("\ncounted\n"):
            found.add(name.rsplit("-", 1)[0])
    return found


def check_maps_whole(env):
    """Every map written under the private directory is complete."""
    for dirpath, _, names in os.walk(env["VRN_CC_DIR"]):
        for name in names:
            if name.endswith(".vrnmap"):
                with open(os.path.join(dirpath, name)) as f:
                    lines = f.read().split("\n")
                expect(lines[0].startswith("vrcov-map\t"), "torn map " + name)
                expect(any(l.startswith("end\t") for l in lines[-3:]), "map without its end: " + name)


def check_counts(env, cwd, expected):
    """The counts vrcov reports (through its LCOV file) for each source, by
    base name: {"fn": {function: entries}, "br": {line: [taken, ...]}}."""
    maps = [n for _, _, names in os.walk(env["VRN_CC_DIR"]) for n in names if n.endswith(".vrnmap")]
    vrcov = os.path.join(BIN, "vrcov")
    if not maps or not os.path.exists(vrcov):
        SKIPPED.append("counts (the default kit writes no maps, or no vrcov)")
        return
    info = os.path.join(cwd, "coverage.info")
    run([vrcov, "--quiet", "--lcov", info, env["VRN_DATA"]], cwd, env)
    got, current = {}, None
    with open(info) as f:
        for line in f:
            key, _, value = line.strip().partition(":")
            if key == "SF":
                current = got.setdefault(os.path.basename(value), {"fn": {}, "br": {}})
            elif key == "FNDA":
                count, name = value.split(",", 1)
                current["fn"][name] = int(count)
            elif key == "BRDA":
                number, _, _, taken = value.split(",")
                current["br"].setdefault(int(number), []).append(0 if taken == "-" else int(taken))
    for name, want in expected.items():
        expect(got.get(name) == want, "counts of %s: %s, derived by hand: %s" % (name, got.get(name), want))


def check_same_report_as_copy_tree(work, src, env, sources, lang, build, program):
    """The other way to coverage: copy the tree, instrument its sources over
    the copies with vrinst, build and run the copy. vrcov must say the same
    of both runs."""
    vrcov = os.path.join(BIN, "vrcov")
    if not os.path.exists(env["VRN_DATA"]) or not os.path.exists(vrcov):
        SKIPPED.append("copy-tree comparison (no counts)")
        return
    tree = os.path.join(work, "copy-tree")
    shutil.copytree(src, tree, ignore=shutil.ignore_patterns("*.o", "*.d", "prog", "coverage.info"))
    for rel in sources:
        run([os.path.join(BIN, "vrinst"), os.path.join(src, rel), "-lang", lang, "-o",
             os.path.dirname(os.path.join(tree, rel)), "-suffix", '""', "-batch"], tree, env)
    data = os.path.join(work, "copy-tree.data")
    run(build, tree, env)
    run(program, tree, dict(env, VRN_DATA=data))
    reports = [run([vrcov, "--root", src, d], src, env).stdout for d in (data, env["VRN_DATA"])]
    expect(reports[0] == reports[1], "copy tree:\n%s\nvrcc:\n%s" % tuple(reports))


# The counts of C_PROJECT's run, by hand: calc(10) runs the for 10 times,
# i % 3 is 0 four times, 1 three times, 2 three times, and the sum (9) is not
# above 10; "instrumentation" has 15 letters, 6 of them vowels; argc is 1.
C_COUNTS = {
    "calc.c": {"fn": {"calc": 1}, "br": {7: [10, 1], 9: [4], 10: [3], 11: [3], 14: [0, 1]}},
    "strs.c": {"fn": {"count_vowels": 1}, "br": {7: [15, 1], 8: [6, 9]}},
    "main.c": {"fn": {"main": 1}, "br": {8: [0, 1]}},
}


# A C program in three directories: headers found by -I, by the source's own
# directory (through -iquote) and through the copy. It prints __FILE__ and
# __LINE__, which must be those of the original.
C_PROJECT = {
    "Makefile": """
        OBJS = main.o util/strs.o calc/calc.o
        prog: $(OBJS)
        \t$(CC) -o $@ $(OBJS)
        %.o: %.c
        \t$(CC) -Wall -Wextra -MMD -Iinclude -c $< -o $@
        -include $(OBJS:.o=.d)
        """,
    "include/calc.h": "int calc(int n);\n",
    "calc/calc_impl.h": "#define STEP 3\n",
    "calc/calc.c": """
        #include "calc.h"
        #include "calc_impl.h"

        int calc(int n)
        {
            int sum = 0;
            for (int i = 0; i < n; i++) {
                switch (i % 3) {
                case 0: sum += STEP; break;
                case 1: sum -= 1; break;
                default: break;
                }
            }
            if (sum > 10)
                return sum;
            return -sum;
        }
        """,
    "util/strs.h": "int count_vowels(const char *s);\n",
    "util/strs.c": """
        #include <string.h>
        #include "strs.h"

        int count_vowels(const char *s)
        {
            int n = 0;
            while (*s) {
                if (strchr("aeiou", *s++))
                    n++;
            }
            return n;
        }
        """,
    "main.c": """
        #include <stdio.h>
        #include "calc.h"
        #include "util/strs.h"

        int main(int argc, char **argv)
        {
            (void)argv;
            if (argc > 5) {
                return 1;
            }
            printf("%d %d\\n", calc(10), count_vowels("instrumentation"));
            printf("%s:%d\\n", __FILE__, __LINE__);
            return 0;
        }
        """,
}


def check_make_c(work):
    src = os.path.join(work, "proj")
    plain = os.path.join(work, "plain")
    write(src, C_PROJECT)
    shutil.copytree(src, plain)
    run(["make", "-s", "CC=gcc"], plain)
    expected = run(["./prog"], plain).stdout
    expect(expected == "-9 6\nmain.c:12\n", "the plain build prints " + repr(expected))

    env = launcher_env(work)
    run(["make", "-s", "-j8", "CC=vrcc gcc"], src, env)
    got = run(["./prog"], src, env).stdout
    expect(got == expected, "instrumented build prints %r, the plain one %r" % (got, expected))
    expect(copies(env) == {"main.c", "strs.c", "calc.c"}, "copies made: %s" % sorted(copies(env)))
    check_maps_whole(env)
    check_counts(env, src, C_COUNTS)
    check_same_report_as_copy_tree(work, src, env, ["main.c", "util/strs.c", "calc/calc.c"], "C",
                                   ["make", "-s", "CC=gcc"], ["./prog"])

    # Dependency files name the sources and headers, never the copies.
    with open(os.path.join(src, "util", "strs.d")) as f:
        deps = f.read()
    words = deps.replace("\\\n", " ").split()
    expect(words[:2] == ["util/strs.o:", "util/strs.c"], "strs.d: " + deps)
    expect("strs.h" in deps and env["VRN_CC_DIR"] not in deps, "strs.d: " + deps)
    time.sleep(1.1)
    os.utime(os.path.join(src, "util", "strs.h"))
    rebuilt = run(["make", "-j8", "CC=vrcc gcc"], src, env).stdout
    expect("util/strs.c" in rebuilt and "calc/calc.c" not in rebuilt, "after touching strs.h: " + rebuilt)

    # Sources named in a response file are instrumented too.
    with open(os.path.join(src, "args.rsp"), "w") as f:
        f.write("-Iinclude\n-c 'calc/calc.c'\n-o rsp.o\n")
    run(["vrcc", "gcc", "@args.rsp"], src, env)
    expect(os.path.exists(os.path.join(src, "rsp.o")), "no object from the response file")
    expect(len([d for d in os.listdir(env["VRN_CC_DIR"]) if d.startswith("calc.c-")]) == 2,
           "calc.c was not instrumented for rsp.o")

    # The vrcc-gcc link is the same launcher.
    run(["vrcc-gcc", "-Iinclude", "-c", "main.c", "-o", "linked.o"], src, env)
    expect(os.path.exists(os.path.join(src, "linked.o")), "vrcc-gcc made no object")


def check_make_clang(work):
    if not shutil.which("clang"):
        SKIPPED.append("make-clang (no clang)")
        return
    write(work, C_PROJECT)
    env = launcher_env(work)
    run(["make", "-s", "-j8", "CC=vrcc clang"], work, env)
    got = run(["./prog"], work, env).stdout
    expect(got == "-9 6\nmain.c:12\n", "prog built with clang prints " + repr(got))
    check_counts(env, work, C_COUNTS)


def check_diagnostics_and_pass_through(work):
    env = launcher_env(work)
    write(work, {
        "bad.c": """
            #include <stdio.h>
            int f(int x)
            {
                if (x > 1) {
                    return 2;
                }
                return x + undeclared_name;
            }
            """,
        "ok.c": '#include <stdio.h>\nint main(void) { puts("ok"); return 0; }\n',
        "start.S": ".globl dummy\ndummy:\n",
        # g++ warns about such a class only in a header: the copy must not
        # look like one.
        "anon.cc": """
            namespace { struct Hidden { int x; }; }
            struct Outer { Hidden h; };
            int get(Outer o) { if (o.h.x > 0) return 1; return 0; }
            """,
    })
    for compiler in ("g++", "clang++"):
        if shutil.which(compiler):
            run(["vrcc", compiler, "-Wall", "-Wextra", "-Werror", "-c", "anon.cc", "-o", "anon.o"], work, env)
    proc = run(["vrcc", "gcc", "-c", "bad.c"], work, env, check=False)
    expect(proc.returncode != 0, "bad.c compiled")
    expect(re.search(r"^bad\.c:7:\d+: error: .undeclared_name", proc.stderr, re.M), "error not at bad.c:7:\n" + proc.stderr)
    expect(env["VRN_CC_DIR"] not in proc.stderr, "the message names the copy:\n" + proc.stderr)

    # Commands that compile nothing run unchanged, with the compiler's output.
    for args in (["-E", "ok.c"], ["-M", "ok.c"], ["-MM", "ok.c"], ["--version"], ["-dumpmachine"]):
        want = run(["gcc"] + args, work)
        got = run(["vrcc", "gcc"] + args, work, env)
        expect(got.stdout == want.stdout, "vrcc gcc %s differs from gcc" % " ".join(args))
    run(["vrcc", "gcc", "-c", "start.S", "-o", "start.o"], work, env)
    proc = subprocess.run(["vrcc", "gcc", "-x", "c", "-c", "-", "-o", "stdin.o"], cwd=work, env=env,
                          input="int from_stdin;\n", text=True, capture_output=True)
    expect(proc.returncode == 0 and os.path.exists(os.path.join(work, "stdin.o")), "stdin: " + proc.stderr)
    expect(copies(env) == {"bad.c", "anon.cc"}, "pass-through made copies: %s" % sorted(copies(env)))
    # Linking is passed through, compiling and linking at once is instrumented.
    run(["vrcc", "gcc", "ok.c", "-o", "ok"], work, env)
    expect(run(["./ok"], work).stdout == "ok\n", "ok does not run")
    expect(copies(env) == {"bad.c", "anon.cc", "ok.c"}, "ok.c not instrumented")


def check_original_lines(work):
    """vrcc: __LINE__ and diagnostics name the original's lines, in a
    function that follows an instrumented one and in a condition on two
    lines."""
    env = launcher_env(work)
    write(work, {"lines.c": """
        #include <stdio.h>
        static int f(int x) {
            if (x > 1)
                return __LINE__;
            switch (x) { case 0: return __LINE__; default: break; }
            return 0;
        }
        int main(void) { printf("%d %d %d\\n", f(3), f(0), __LINE__); return 0; }
        int g(void) { int unused; return 0; }
        int h(unsigned u, int i) {
            if (u > 1 ||
                u < i)
                return 1;
            return 0;
        }
        """})
    proc = run(["vrcc", "gcc", "-Wall", "-Wextra", "-o", "lines", "lines.c"], work, env)
    expect(run(["./lines"], work).stdout == "4 5 8\n", "lines prints " + run(["./lines"], work).stdout)
    expect(re.search(r"^lines\.c:9:\d+: warning: unused variable .unused", proc.stderr, re.M),
           "warning not at lines.c:9:\n" + proc.stderr)
    # The second line of a condition on two lines.
    expect(re.search(r"^lines\.c:12:\d+: warning: comparison of integer expressions of different signedness",
                     proc.stderr, re.M), "warning not at lines.c:12:\n" + proc.stderr)


def warnings_of(stderr):
    """gcc's warnings as (file, line, text), without the column: a changed
    line of a copy has the copy's columns."""
    found = re.findall(r"^([^:\s]+):(\d+):\d+: warning: (.*)$", stderr, re.M)
    return sorted((name, int(line), text) for name, line, text in found)


def check_warnings(work):
    """A compile through vrcc warns where the plain compile warns, in the same
    words, and nowhere else."""
    write(work, {
        "warn.c": """
            #include <errno.h>
            #include <string.h>
            #define TESTCASE(x)
            int next(void);
            int kind(int rc, const char *s)
            {
                const char *p;
                if (rc = next())
                    return rc;
                while ((rc = next()))
                    rc--;
                if (p = strchr(s, ','))
                    return 1;
                if (rc << 2)
                    return 2;
                switch (rc) {
                case ENOENT:
            #ifdef ENOMEDIUM
                case ENOMEDIUM:
            #endif
                case ESRCH:
                    return 3;
                case 4:
                    TESTCASE(rc == 4);
                case 5:
                    rc++;
                case 6:
                    rc++;
                    break;
                default:
                case 7:
                    rc--;
                }
                return p != 0;
            }
            """,
        "warn.cc": """
            int next();
            int kind(int rc)
            {
                for (; rc = next(); rc--)
                    if (rc > 2)
                        return rc;
                return 0;
            }
            """,
    })
    env = launcher_env(work)
    for compiler, source in (("gcc", "warn.c"), ("g++", "warn.cc")):
        command = [compiler, "-Wall", "-Wextra", "-c", source, "-o", source + ".o"]
        plain = warnings_of(run(command, work).stderr)
        expect(plain and all(w[0] == source for w in plain), "%s: the plain compile's warnings: %s" % (source, plain))
        got = warnings_of(run(["vrcc"] + command, work, env).stderr)
        expect(got == plain, "%s: vrcc's warnings %s, the plain compile's %s" % (source, got, plain))
    expect(copies(env) == {"warn.c", "warn.cc"}, "copies: %s" % sorted(copies(env)))


CONFIGURE = r"""#!/bin/sh
# In the manner of autoconf and libtool: each check writes conftest.c,
# compiles it with $CC and runs it or reads its symbols.
: "${CC:=cc}"
rm -f config.h
cat > conftest.c <<EOF
#include <stdio.h>
int main(void) { int x = 2; if (x > 1) puts("yes"); return 0; }
EOF
if $CC -o conftest conftest.c && test "$(./conftest)" = yes; then echo '#define HAVE_RUN 1' >> config.h; fi
rm -f conftest conftest.c
# libtool's check of the command that lists an object's global symbols: a
# table of them all is compiled and linked with the object.
cat > conftest.c <<EOF
char nm_test_var;
void nm_test_func(void);
void nm_test_func(void) {}
int main(void) { nm_test_var = 'a'; nm_test_func(); return 0; }
EOF
$CC -c conftest.c -o conftest.o || exit 1
nm conftest.o | sed -n -e 's/^.*[ ]\([ABCDGIRSTW][ABCDGIRSTW]*\)[ ][ ]*\([_A-Za-z][_A-Za-z0-9]*\)$/\1 \2 \2/p' > conftest.nm
cp conftest.nm symbols.txt
{
  sed -n -e 's/^[ABCDGIRSTW]* .* \(.*\)$/extern char \1;/p' conftest.nm | grep -v main
  echo 'struct { const char *name; void *address; } lt_syms[] = {'
  sed 's/^[ABCDGIRSTW]* .* \(.*\)$/  {"\1", (void *) \&\1},/' conftest.nm | grep -v main
  echo '  {0, (void *) 0}};'
} > conftest.c
mv conftest.o conftstm.o
if $CC -o conftest conftest.c conftstm.o; then echo '#define HAVE_SYMBOL_TABLE 1' >> config.h; fi
rm -f conftest conftest.c conftest.nm conftstm.o
"""


def check_configure_probes(work):
    """The test programs of a configure script are compiled as they are: none
    of them counts, none lists the kit's symbols, and vrcc says nothing."""
    env = launcher_env(work)
    config = {}
    for route, cc in (("plain", "gcc"), ("vrcc", "vrcc gcc")):
        tree = os.path.join(work, route)
        os.makedirs(tree)
        with open(os.path.join(tree, "configure"), "w") as f:
            f.write(CONFIGURE)
        proc = run(["sh", "./configure"], tree, dict(env, CC=cc))
        expect("vrcc" not in proc.stderr, "configure through vrcc:\n" + proc.stderr)
        with open(os.path.join(tree, "config.h")) as f:
            config[route] = f.read()
        with open(os.path.join(tree, "symbols.txt")) as f:
            symbols = f.read()
        expect("nm_test_func" in symbols and "vrn_" not in symbols, "the probe's symbols:\n" + symbols)
    expect(config["vrcc"] == config["plain"] == "#define HAVE_RUN 1\n#define HAVE_SYMBOL_TABLE 1\n",
           "config.h: through vrcc %r, plainly %r" % (config["vrcc"], config["plain"]))
    expect(not os.path.exists(env["VRN_DATA"]), "configure's test programs wrote counts")
    expect(not copies(env), "copies of probes: %s" % sorted(copies(env)))
    expect(not os.path.exists(os.path.join(env["VRN_CC_DIR"], "warnings.log")), "warnings.log written")


def check_private_directory(work):
    """The private directory is the user's alone: made with mode 0700, and
    refused, with nothing written through it, when it is a symbolic link,
    another user's, or others may write in it."""
    write(work, {"a.c": "int main(void) { return 0; }\n"})
    env = launcher_env(work)
    root = env["VRN_CC_DIR"]
    run(["vrcc", "gcc", "-c", "a.c", "-o", "a.o"], work, env)
    expect(os.stat(root).st_mode & 0o777 == 0o700, "made with mode %o" % (os.stat(root).st_mode & 0o777))
    os.chmod(root, 0o755)  # an older one that others may read
    run(["vrcc", "gcc", "-c", "a.c", "-o", "a.o"], work, env)
    expect(os.stat(root).st_mode & 0o777 == 0o700, "kept mode %o" % (os.stat(root).st_mode & 0o777))

    target = os.path.join(work, "target")
    os.mkdir(target, 0o700)

    def writable(path):
        os.mkdir(path)
        os.chmod(path, 0o777)

    def others(path):
        os.mkdir(path, 0o700)
        os.chown(path, 54321, 54321)

    cases = [("link", lambda path: os.symlink(target, path), "it is a symbolic link"),
             ("writable", writable, "others may write in it (mode 0777)")]
    if os.geteuid() == 0:
        cases.append(("others", others, "it belongs to user 54321, not to you (user 0)"))
    else:
        SKIPPED.append("private directory of another user (not root)")
    for name, make, why in cases:
        path = os.path.join(work, name)
        make(path)
        proc = run(["vrcc", "gcc", "-c", "a.c", "-o", name + ".o"], work, dict(env, VRN_CC_DIR=path), check=False)
        want = ("vrcc: error: refusing the private directory %s (from VRN_CC_DIR): %s; remove it or set VRN_CC_DIR"
                % (path, why))
        expect(proc.returncode == 1 and want in proc.stderr, "%s: %d %s" % (name, proc.returncode, proc.stderr))
        expect(not os.path.exists(os.path.join(work, name + ".o")), name + ": compiled all the same")
        expect(not os.listdir(path) and not os.listdir(target), name + ": written into")
    check_private_directory_in_tmp(work)


def check_private_directory_in_tmp(work):
    """Without HOME, XDG_CACHE_HOME and VRN_CC_DIR the directory is
    /tmp/vrcc-<uid>, where anybody may have made it first: as a throwaway
    user, one made by another user, open to all and holding a link to the
    user's file, is refused; then vrcc makes its own."""
    if os.geteuid() != 0 or not shutil.which("useradd") or not shutil.which("setpriv"):
        SKIPPED.append("private directory in /tmp (needs root, useradd and setpriv)")
        return
    import pwd
    user = "vrcct%d" % os.getpid()
    proc = run(["useradd", "--no-create-home", "--no-user-group", "--shell", "/bin/false", user], work, check=False)
    if proc.returncode != 0:
        SKIPPED.append("private directory in /tmp (useradd: %s)" % proc.stderr.strip())
        return
    entry = pwd.getpwnam(user)
    planted = "/tmp/vrcc-%d" % entry.pw_uid
    try:
        home = os.path.join(work, "user")
        os.mkdir(home)
        os.chmod(work, 0o755)
        shutil.copy(os.path.join(work, "a.c"), home)
        victim = os.path.join(home, "notes.txt")
        with open(victim, "w") as f:
            f.write("mine\n")
        for path in (home, victim):
            os.chown(path, entry.pw_uid, entry.pw_gid)
        shutil.rmtree(planted, ignore_errors=True)
        os.mkdir(planted)
        os.chmod(planted, 0o777)
        os.symlink(victim, os.path.join(planted, "warnings.log"))
        env = {"PATH": BIN + os.pathsep + os.environ["PATH"]}
        command = ["setpriv", "--reuid", str(entry.pw_uid), "--regid", str(entry.pw_gid), "--clear-groups",
                   "vrcc", "gcc", "-c", "a.c", "-o", "a.o"]
        proc = run(command, home, env, check=False)
        expect(proc.returncode == 1 and ("refusing the private directory %s (none of VRN_CC_DIR, XDG_CACHE_HOME and HOME is set): "
               "it belongs to user 0" % planted)
               in proc.stderr, "planted directory: %d %s" % (proc.returncode, proc.stderr))
        with open(victim) as f:
            expect(f.read() == "mine\n", "the user's file was written through the link")
        shutil.rmtree(planted)
        proc = run(command, home, env, check=False)
        status = os.lstat(planted)
        expect(proc.returncode == 0 and status.st_uid == entry.pw_uid and status.st_mode & 0o7777 == 0o700,
               "own directory: %d %s, mode %o" % (proc.returncode, proc.stderr, status.st_mode & 0o7777))
    finally:
        shutil.rmtree(planted, ignore_errors=True)
        run(["userdel", user], work, check=False)


def check_continued_lines(work):
    """Lines continued with a backslash inside conditions: the copy keeps
    them, so __LINE__ is the original's on and after them, and the literal
    and the name that a continuation cuts stay whole."""
    env = launcher_env(work)
    write(work, {"cont.c": """#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    const char *word = argc > 1 ? argv[1] : "abcd";
    int count = 0;
    if (strcmp(word, "ab\\
cd") == 0 && co\\
unt == 0) printf("%d\\n", __LINE__);
    while (count < \\
           3) count += 2;
    printf("%d %d\\n", count, __LINE__);
    return 0;
}
"""})
    run(["gcc", "-Wall", "-Werror", "-o", "plain", "cont.c"], work)
    expected = run(["./plain"], work).stdout
    expect(expected == "10\n4 13\n", "the plain build prints %r" % expected)
    build = run(["vrcc", "gcc", "-Wall", "-Werror", "-o", "inst", "cont.c"], work, env)
    expect(build.stderr == "", "vrcc: " + build.stderr)
    got = run(["./inst"], work, env).stdout
    expect(got == expected, "the instrumented build prints %r, the plain one %r" % (got, expected))
    expect(os.path.exists(env["VRN_DATA"]), "the program built is not the copy: no counts")


def check_wrong_use(work):
    env = launcher_env(work)
    write(work, {"a.c": "int a(void) { return 1; }\n"})
    proc = run(["vrcc"], work, env, check=False)
    expect(proc.returncode == 2 and "no compiler given" in proc.stderr and "usage: vrcc" in proc.stderr,
           "vrcc alone: %d %s" % (proc.returncode, proc.stderr))
    proc = run(["vrcc", "no-such-compiler-x", "-c", "a.c"], work, env, check=False)
    expect(proc.returncode == 127 and "compiler 'no-such-compiler-x' not found" in proc.stderr, proc.stderr)
    proc = run(["vrcc", "-c", "a.c"], work, env, check=False)
    expect(proc.returncode == 2 and "must name the compiler" in proc.stderr, proc.stderr)
    # Help: the launcher's own variables; vrjavac's, then javac's help.
    proc = run(["vrcc", "--help"], work, env)
    expect(proc.stdout.startswith("usage: vrcc") and "VRN_CC_DIR" in proc.stdout, proc.stdout)
    if shutil.which("javac"):
        proc = run(["vrjavac", "--help"], work, env)
        head, _, rest = proc.stdout.partition("\n\n")
        expect(head.startswith("usage: vrjavac") and "VRN_JAVAC" in head and "VRN_CC_DIR" in head
               and rest.startswith("Usage: javac"), proc.stdout)

    # A source vrinst cannot instrument is compiled as it is, with a warning...
    broken = launcher_env(work, VRN_VRINST="/bin/false")
    proc = run(["vrcc", "gcc", "-c", "a.c", "-o", "a.o"], work, broken)
    expect("vrcc: warning: a.c is compiled without coverage: vrinst ended with status 1" in proc.stderr, proc.stderr)
    expect(os.path.exists(os.path.join(work, "a.o")), "no object without coverage")
    # ...unless strictness is asked for.
    os.remove(os.path.join(work, "a.o"))
    strict = launcher_env(work, VRN_VRINST="/bin/false", VRN_STRICT="1")
    proc = run(["vrcc", "gcc", "-c", "a.c", "-o", "a.o"], work, strict, check=False)
    expect(proc.returncode == 1 and "vrcc: error: a.c cannot be instrumented" in proc.stderr, proc.stderr)
    expect(not os.path.exists(os.path.join(work, "a.o")), "strict mode compiled")
    # A copy that does not compile while its original does (a kit that puts
    # an #error in): the original is compiled, with a warning after the
    # copy's errors; a source that does not compile either fails as without
    # vrcc; under strictness the copy's failure is the compile's.
    util = os.path.join(work, "errorkit")
    write(util, {"vrn_inst.tcl": ERROR_KIT})
    write(work, {"b.c": "int b(void) { return undeclared_b; }\n"})
    error_kit = launcher_env(work, VRN_UTIL=util, VRN_REAL_UTIL=os.path.join(os.path.dirname(BIN), "util"))
    for name, strict, status, warned in (("a.c", "0", 0, True), ("b.c", "0", 1, False), ("a.c", "1", 1, False)):
        obj = os.path.join(work, name + ".o")
        if os.path.exists(obj):
            os.remove(obj)
        proc = run(["vrcc", "gcc", "-c", name, "-o", obj], work, dict(error_kit, VRN_STRICT=strict), check=False)
        label = "%s (strict %s): %d\n%s" % (name, strict, proc.returncode, proc.stderr)
        expect(proc.returncode == status and os.path.exists(obj) == (status == 0), label)
        expect(("vrcc: warning: %s is compiled without coverage: its instrumented copy does not compile" % name
                in proc.stderr) == warned, label)
        expect(proc.stderr.count("error: #error the copy does not compile") == 1, label)
        expect(name == "a.c" or "undeclared_b" in proc.stderr, label)
        if status == 0:
            with open(obj, "rb") as f:
                expect(b"vrn_register_1" not in f.read(), "the object of %s holds counters" % name)
    # The private directory keeps the warnings, which configure scripts do
    # not show: one line for each source compiled without coverage.
    source = os.path.join(work, "a.c")
    with open(os.path.join(work, "vrcc-private", "warnings.log")) as f:
        logged = f.read()
    expect(logged == "".join("vrcc: warning: %s is compiled without coverage: %s\n" % (source, why)
                             for why in ("vrinst ended with status 1", "its instrumented copy does not compile")),
           "warnings.log:\n" + logged)
    # A Tcl kit that fails is reported the same way.
    util = os.path.join(work, "badutil")
    write(util, {"vrn_inst.tcl": "this is not tcl {\n"})
    proc = run(["vrcc", "gcc", "-c", "a.c", "-o", "a.o"], work, launcher_env(work, VRN_UTIL=util))
    expect("a.c is compiled without coverage" in proc.stderr, proc.stderr)
    # A map that cannot be written: the warning names the map, the variable
    # that chose its place and the reason.
    blocker = os.path.join(work, "blocker")
    open(blocker, "w").close()
    maps = os.path.join(blocker, "maps")
    proc = run(["vrcc", "gcc", "-c", "a.c", "-o", "a.o"], work, launcher_env(work, VRN_MAP_DIR=maps))
    want = (r"^vrcc: warning: a\.c is compiled without coverage: the kit failed: cannot write the map "
            r"%s/a\.c-\w+\.vrnmap \(in VRN_MAP_DIR=%s\): can't create directory \"%s\": file already exists$"
            % (re.escape(maps), re.escape(maps), re.escape(blocker)))
    expect(re.search(want, proc.stderr, re.M), proc.stderr)


def check_selection(work):
    write(work, C_PROJECT)
    env = launcher_env(work, VRN_EXCLUDE="util/**")
    with open(os.path.join(work, ".vrnselect"), "w") as f:
        f.write("# the program's own code only\nexclude calc/*.c\n")
    run(["make", "-s", "-j4", "CC=vrcc gcc"], work, env)
    expect(copies(env) == {"main.c"}, "selected: %s" % sorted(copies(env)))


def check_parallel(work):
    """48 sources compiled by make -j16 at once, their maps all written into
    one VRN_MAP_DIR: every map whole, every function counted."""
    files = {"Makefile": "SRCS = $(wildcard *.c)\nprog: $(SRCS:.c=.o)\n\t$(CC) -o $@ $^\n"
                         "%.o: %.c\n\t$(CC) -c $< -o $@\n"}
    calls = []
    for i in range(48):
        files["f%02d.c" % i] = "int f%02d(int x) { if (x > %d) return 1; return 0; }\n" % (i, i)
        calls.append("n += f%02d(%d);" % (i, 2 * i % 48))
    files["main.c"] = ("#include <stdio.h>\n%s\nint main(void) { int n = 0; %s printf(\"%%d\\n\", n); return 0; }\n"
                       % ("".join("int f%02d(int);\n" % i for i in range(48)), " ".join(calls)))
    write(work, files)
    maps = os.path.join(work, "maps")
    env = launcher_env(work, VRN_MAP_DIR=maps)
    run(["make", "-s", "-j16", "CC=vrcc gcc"], work, env)
    # f_i(x) is 1 when 2i mod 48 > i: for i from 1 to 23.
    expect(run(["./prog"], work, env).stdout == "23\n", "prog does not print 23")
    if not os.path.isdir(maps):
        SKIPPED.append("counts (the default kit writes no maps, or no vrcov)")
        return
    check_maps_whole(dict(env, VRN_CC_DIR=maps))
    names = [n for n in os.listdir(maps) if n.endswith(".vrnmap")]
    expect(len(names) == 49, "%d maps in VRN_MAP_DIR" % len(names))
    summary = run([os.path.join(BIN, "vrcov"), env["VRN_DATA"]], work, env).stdout
    expect(re.search(r"^TOTAL\s+49/49\s+", summary, re.M), "not every function entered:\n" + summary)


CXX_PROJECT = {
    "CMakeLists.txt": """
        cmake_minimum_required(VERSION 3.20)
        project(shapes CXX)
        set(CMAKE_CXX_STANDARD 17)
        add_library(shapes src/shapes.cpp)
        target_include_directories(shapes PUBLIC include)
        add_executable(app app/main.cpp)
        target_link_libraries(app shapes)
        """,
    "include/shapes.h": """
        #pragma once
        #include <string>
        #include <vector>
        struct Shape { std::string kind; int size; };
        int total_area(const std::vector<Shape>& shapes);
        """,
    "src/detail.h": "inline int square(int n) { return n * n; }\n",
    "src/shapes.cpp": """
        #include "shapes.h"
        #include "detail.h"

        int total_area(const std::vector<Shape>& shapes)
        {
            int area = 0;
            for (const Shape& s : shapes) {
                if (s.kind == "square")
                    area += square(s.size);
                else if (s.kind == "line")
                    continue;
                else
                    throw std::string("unknown shape ") + s.kind;
            }
            return area;
        }
        """,
    "app/main.cpp": """
        #include <iostream>
        #include "shapes.h"

        int main()
        {
            try {
                std::cout << total_area({{"square", 3}, {"line", 7}, {"square", 2}}) << "\\n";
                total_area({{"circle", 1}});
            } catch (const std::string& e) {
                std::cout << e << " at " << __LINE__ << "\\n";
            }
            return 0;
        }
        """,
}


def check_cmake_ninja(work):
    if not shutil.which("ninja"):
        SKIPPED.append("cmake-ninja (no ninja)")
        return
    src = os.path.join(work, "src")
    build = os.path.join(work, "build")
    write(src, CXX_PROJECT)
    env = launcher_env(work)
    run(["cmake", "-S", src, "-B", build, "-G", "Ninja", "-DCMAKE_CXX_COMPILER_LAUNCHER=vrcc"], work, env)
    run(["cmake", "--build", build, "-j", "8"], work, env)
    got = run([os.path.join(build, "app")], work, env).stdout
    expect(got == "13\nunknown shape circle at 10\n", "app prints " + repr(got))
    expect(copies(env) == {"shapes.cpp", "main.cpp"}, "copies: %s" % sorted(copies(env)))
    # total_area runs twice: the range-for body 3 + 1 times; two squares, a
    # line and a circle; the circle throws, caught once in main.
    check_counts(env, work, {
        "shapes.cpp": {"fn": {"total_area": 2}, "br": {7: [4], 8: [2, 2], 10: [1, 1]}},
        "main.cpp": {"fn": {"main": 1}, "br": {9: [1]}},
    })
    deps = run(["ninja", "-C", build, "-t", "deps"], work).stdout
    expect(os.path.join(src, "src", "shapes.cpp") in deps and "detail.h" in deps, "ninja deps:\n" + deps)
    expect(env["VRN_CC_DIR"] not in deps, "ninja deps name the copies:\n" + deps)
    again = run(["ninja", "-C", build], work, env).stdout
    expect("no work to do" in again, "second ninja run: " + again)


JAVA_PROJECT = {
    "src/p/Main.java": """
        package p;

        public class Main {
            public static void main(String[] args) {
                int odd = 0;
                for (int i = 0; i < 7; i++) {
                    if (Util.isOdd(i)) {
                        odd++;
                    }
                }
                System.out.println("odd " + odd + " " + Util.name(2));
            }
        }
        """,
    "src/p/Util.java": """
        package p;

        class Util {
            static boolean isOdd(int n) {
                return n % 2 != 0;
            }

            static String name(int n) {
                switch (n) {
                case 1: return "one";
                case 2: return "two";
                default: return "many";
                }
            }
        }
        """,
    "src/q/Bad.java": """
        package q;

        class Bad {
            int f(int x) {
                if (x > 0) {
                    return 1;
                }
                return missingName;
            }
        }
        """,
    "src/r/Where.java": """
        package r;

        public class Where {
            static int line(boolean deep) {
                if (deep) {
                    return new Throwable().getStackTrace()[0].getLineNumber();
                }
                return 0;
            }

            public static void main(String[] args) {
                System.out.println(line(true) + " " + line(false));
                class Local { int at() { return new Throwable().getStackTrace()[0].getLineNumber(); } }
                System.out.println(new Local().at());
            }
        }
        """,
    "solo/Solo.java": """
        public class Solo {
            public static void main(String[] args) {
                if (args.length == 0) System.out.println("solo");
            }
        }
        """,
    "patch/java/util/VrnPatchProbe.java": """
        package java.util;

        public class VrnPatchProbe {
            public static int size(List<?> list) {
                return list == null ? 0 : list.size();
            }
        }
        """,
}


# Each class throws from the line after its "@": a method after an
# instrumented if, switch, anonymous class and enum, in a file with a
# condition on several lines.
JAVA_LINES = """
    public class Lines {
        static int a(Object o) {
            if (o.equals("x")
                    || o.equals("y")) {
                return 1;
            }
            return 0;
        }
        static void b() {
            throw new RuntimeException("b");
        }
        static int c(int v) {
            switch (v) {
                case 1: return 2;
                default: break;
            }
            throw new RuntimeException("c");
        }
        static void d() {
            Runnable r = new Runnable() {
                public void run() {
                    throw new RuntimeException("d");
                }
            };
            r.run();
        }
        enum E { A, B;
            void e() {
                if (this == A) { throw new RuntimeException("e"); }
            }
        }
        static void f() { if (a("x") > 0) throw new RuntimeException("f"); }
        public static void main(String[] args) {
            Runnable[] all = { Lines::b, () -> c(3), Lines::d, () -> E.A.e(), Lines::f };
            for (Runnable x : all) {
                try { x.run(); } catch (RuntimeException e) {
                    System.out.println(e.getMessage() + " " + e.getStackTrace()[0].getLineNumber());
                }
            }
        }
    }
    """

# A diagnostic on an unchanged line, one on a line the instrumentation
# changed (the caret under the same name), one on a line split by a probe.
JAVA_DIAGNOSTICS = """
    class Diag {
        int f(Object o) {
            if (o.equals(missingA)) {
                return 1;
            }
            int n = missingB;
            return 0;
        }
        int g() { return missingC; }
    }
    """

# A kit that breaks the copy of Broken.java only.
JAVA_BREAKING_KIT = """
source [file join $env(VRN_REAL_UTIL) vrn_inst.tcl]
rename FileBeginning vrn_test_file_beginning
proc FileBeginning {} {
    global OrigFile
    if {[string match *Broken.java $OrigFile]} { return "this does not compile" }
    return [vrn_test_file_beginning]
}
"""


def check_javac_lines(work):
    """vrjavac: stack traces, diagnostics with their source line and caret,
    and the copies that do not compile."""
    if not shutil.which("javac"):
        SKIPPED.append("javac lines (no javac)")
        return
    env = launcher_env(work)
    write(work, {"Lines.java": JAVA_LINES, "Diag.java": JAVA_DIAGNOSTICS})
    run(["vrjavac", "-d", "out", "Lines.java"], work, env)
    got = run(["java", "-cp", "out", "Lines"], work, env).stdout
    expect(got == "b 10\nc 17\nd 22\ne 29\nf 32\n", "stack-trace lines:\n" + got)

    proc = run(["vrjavac", "-d", "out", "Diag.java"], work, env, check=False)
    expect(proc.returncode != 0, "Diag.java compiled")
    for line, source, column in ((3, "        if (o.equals(missingA)) {", 21),
                                 (6, "        int n = missingB;", 16),
                                 (9, "    int g() { return missingC; }", 21)):
        caret = " " * column + "^"
        expect(re.search(r"^Diag\.java:%d: error: cannot find symbol\n%s\n%s\n" %
                         (line, re.escape(source), re.escape(caret)), proc.stderr, re.M),
               "no error at Diag.java:%d with its line and caret:\n%s" % (line, proc.stderr))
    expect(env["VRN_CC_DIR"] not in proc.stderr and "Vrn_" not in proc.stderr,
           "the messages show the copy:\n" + proc.stderr)

    # A copy that does not compile: the original is compiled instead, with a
    # warning; the other source keeps its coverage.
    util = os.path.join(work, "breakingkit")
    write(util, {"vrn_inst.tcl": JAVA_BREAKING_KIT})
    write(work, {
        "Broken.java": "class Broken { static int two() { return 2; } }\n",
        "Uses.java": """
            public class Uses {
                public static void main(String[] args) {
                    if (Broken.two() == 2) System.out.println("two");
                }
            }
            """,
    })
    kit_env = launcher_env(work, VRN_UTIL=util, VRN_REAL_UTIL=os.path.join(os.path.dirname(BIN), "util"))
    proc = run(["vrjavac", "-d", "fallback", "Broken.java", "Uses.java"], work, kit_env)
    expect("vrjavac: warning: Broken.java is compiled without coverage: its instrumented copy does not compile"
           in proc.stderr and "Uses.java is compiled without" not in proc.stderr, "warnings:\n" + proc.stderr)
    expect(run(["java", "-cp", "fallback", "Uses"], work, kit_env).stdout == "two\n", "Uses does not run")
    with open(kit_env["VRN_DATA"]) as f:
        recorded = f.read()
    expect("Uses.java" in recorded and "Broken.java" not in recorded, "data file:\n" + recorded)
    # Under VRN_STRICT=1 the copy's failure is the compile's.
    kit_env["VRN_STRICT"] = "1"
    proc = run(["vrjavac", "-d", "strict", "Broken.java", "Uses.java"], work, kit_env, check=False)
    expect(proc.returncode != 0 and "without coverage" not in proc.stderr, "strict: %d\n%s" % (proc.returncode, proc.stderr))
    expect(not os.path.exists(os.path.join(work, "strict", "Uses.class")), "strict compile wrote classes")


def check_javac(work):
    if not shutil.which("javac"):
        SKIPPED.append("javac (no javac)")
        return
    write(work, JAVA_PROJECT)
    env = launcher_env(work)
    with open(os.path.join(work, "sources.txt"), "w") as f:
        f.write('src/p/Main.java\n"src/p/Util.java"\n')
    run(["vrjavac", "-d", "out", "-Xlint:all", "@sources.txt"], work, env)
    got = run(["java", "-cp", "out", "p.Main"], work, env).stdout
    expect(got == "odd 3 two\n", "p.Main prints " + repr(got))
    expect(copies(env) == {"Main.java", "Util.java"}, "copies: %s" % sorted(copies(env)))
    # i runs 0..6: 7 loop turns, 3 odd numbers; name(2) takes case 2 once.
    check_counts(env, work, {
        "Main.java": {"fn": {"Main::main": 1}, "br": {6: [7, 1], 7: [3, 4]}},
        "Util.java": {"fn": {"Util::isOdd": 7, "Util::name": 1}, "br": {10: [0], 11: [1], 12: [0]}},
    })

    # Classes found through -sourcepath still compile (from their originals).
    run(["vrjavac", "-sourcepath", "src", "-d", "out2", "src/p/Main.java"], work, env)
    expect(run(["java", "-cp", "out2", "p.Main"], work, env).stdout == "odd 3 two\n", "-sourcepath build")

    proc = run(["vrjavac", "-d", "out", "src/q/Bad.java"], work, env, check=False)
    expect(proc.returncode != 0, "Bad.java compiled")
    expect(re.search(r"^src/q/Bad\.java:8: error: cannot find symbol", proc.stderr, re.M),
           "error not at src/q/Bad.java:8:\n" + proc.stderr)

    # Stack traces name the source's lines, with -d and without it.
    run(["vrjavac", "-d", "out", "src/r/Where.java"], work, env)
    got = run(["java", "-cp", "out", "r.Where"], work, env).stdout
    expect(got == "6 0\n13\n", "r.Where prints " + repr(got))
    run(["vrjavac", "src/r/Where.java"], work, env)
    got = run(["java", "-cp", "src", "r.Where"], work, env).stdout
    expect(got == "6 0\n13\n", "r.Where (built without -d) prints " + repr(got))

    # The copies are written for the release javac compiles for: a decision
    # of several conditions takes no switch expression below Java 14 (a
    # copy that does not compile fails the compile under VRN_STRICT=1).
    write(work, {"rel/Rel.java": """
        public class Rel {
            public static void main(String[] args) {
                if (args.length == 0 && Rel.class != null) System.out.println("rel");
            }
        }
        """})
    for option in (["--release", "11"], ["-source", "11", "-target", "11"]):
        run(["vrjavac", "-d", "rel-out"] + option + ["-Xlint:all,-options", "-Werror", "rel/Rel.java"], work,
            dict(env, VRN_STRICT="1"))
        expect(run(["java", "-cp", "rel-out", "Rel"], work, env).stdout == "rel\n", "Rel does not run")
    # Without -d the classes go beside the sources, as javac puts them.
    run(["vrjavac", "solo/Solo.java"], work, env)
    expect(os.path.exists(os.path.join(work, "solo", "Solo.class")), "Solo.class not beside Solo.java")
    expect(run(["java", "-cp", "solo", "Solo"], work).stdout == "solo\n", "Solo does not run")

    # A source in a patch directory is still compiled into its module.
    run(["vrjavac", "--patch-module", "java.base=patch", "-d", "patched",
         "patch/java/util/VrnPatchProbe.java"], work, env)
    expect(os.path.exists(os.path.join(work, "patched", "java.base", "java", "util", "VrnPatchProbe.class"))
           or os.path.exists(os.path.join(work, "patched", "java", "util", "VrnPatchProbe.class")),
           "no patched class")


SWITCH_PROJECT = {
    "src/s/Shapes.java": """
        package s;

        public class Shapes {
            static String kind(Object o) {
                switch (o) {
                    case Integer i -> { return "int " + i; }
                    default -> { return "other"; }
                }
            }

            static int sides(String name) {
                return switch (name) {
                    case "triangle" -> 3;
                    case "square", "rectangle" -> 4;
                    default -> 0;
                };
            }

            public static void main(String[] args) {
                System.out.println(kind(3) + " " + sides("square") + sides("circle"));
            }
        }
        """,
}


def check_javac_uncounted_switch(work):
    """Through vrjavac, which runs vrinst with -batch, a switch that is not
    counted (its labels are patterns, a preview feature of Java 17) is named
    in vrcov's list of what is not counted; the arrow switch beside it is
    counted rule by rule."""
    if not shutil.which("javac"):
        SKIPPED.append("javac uncounted switch (no javac)")
        return
    write(work, SWITCH_PROJECT)
    env = launcher_env(work)
    run(["vrjavac", "--release", "17", "--enable-preview", "-Xlint:-preview", "-d", "out", "src/s/Shapes.java"],
        work, env)
    got = run(["java", "--enable-preview", "-cp", "out", "s.Shapes"], work, env).stdout
    expect(got == "int 3 40\n", "s.Shapes prints " + repr(got))
    report = run([os.path.join(BIN, "vrcov"), env["VRN_DATA"]], work, env).stdout
    expect(re.search(r"^Not counted: 1\n.*Shapes\.java:5: switch: its labels are patterns or null$", report, re.M | re.S),
           "the pattern switch is not named as not counted:\n" + report)
    # sides("square") takes the second rule, sides("circle") the default.
    check_counts(env, work, {"Shapes.java": {"fn": {"Shapes::kind": 1, "Shapes::sides": 2, "Shapes::main": 1},
                                             "br": {13: [0], 14: [1], 15: [1]}}})


MARKER_KIT = """
# The default kit, with a marker string in every copy, so that an object
# tells whether it was built from an instrumented copy.
source [file join $env(VRN_REAL_UTIL) vrn_inst.tcl]
rename FileBeginning vrn_test_file_beginning
proc FileBeginning {} {
    return "[vrn_test_file_beginning]\\nstatic const char vrn_test_marker\\[\\] __attribute__((used)) = \\"vrcc-instrumented\\";\\n"
}
"""


# The default kit with an #error in every copy.
ERROR_KIT = """
source [file join $env(VRN_REAL_UTIL) vrn_inst.tcl]
rename FileBeginning vrn_test_file_beginning
proc FileBeginning {} {
    return "[vrn_test_file_beginning]\\n#error the copy does not compile\\n"
}
"""


def marked(path):
    with open(path, "rb") as f:
        return b"vrcc-instrumented" in f.read()


def check_ccache(work):
    if not shutil.which("ccache"):
        SKIPPED.append("ccache (no ccache)")
        return
    util = os.path.join(work, "markerkit")
    write(util, {"vrn_inst.tcl": MARKER_KIT})
    env = launcher_env(work, VRN_UTIL=util, VRN_REAL_UTIL=os.path.join(os.path.dirname(BIN), "util"),
                       CCACHE_DIR=os.path.join(work, "ccache"), CCACHE_NOHASHDIR="1")
    write(work, {"a.c": "int twice(int x) { if (x > 0) return 2 * x; return 0; }\n"})
    # Plain, instrumented, plain, instrumented: each object is what its
    # build asked for, although the second pair may come from the cache.
    for name, launcher in (("p1", []), ("i1", ["vrcc"]), ("p2", []), ("i2", ["vrcc"])):
        env["CCACHE_LOGFILE"] = os.path.join(work, name + ".log")
        run(launcher + ["ccache", "gcc", "-c", "a.c", "-o", "a.o"], work, env)
        os.rename(os.path.join(work, "a.o"), os.path.join(work, name + ".o"))
    for name, want in (("p1", False), ("i1", True), ("p2", False), ("i2", True)):
        expect(marked(os.path.join(work, name + ".o")) == want, "%s.o instrumented: %s" % (name, not want))
    for name in ("p2", "i2"):
        with open(os.path.join(work, name + ".log")) as f:
            expect(re.search(r"Result: (direct|preprocessed)_cache_hit", f.read()), name + " was not served by the cache")
    # ccache in front of vrcc (as some configure scripts put it) takes vrcc
    # for the compiler: its objects are kept apart from those of gcc.
    for name, command in (("c1", ["ccache", "vrcc", "gcc"]), ("c2", ["ccache", "gcc"]),
                          ("c3", ["ccache", "vrcc", "gcc"])):
        run(command + ["-c", "a.c", "-o", "a.o"], work, env)
        expect(marked(os.path.join(work, "a.o")) == (name != "c2"), "%s: %s" % (name, " ".join(command)))


def check_distcc(work):
    if not shutil.which("distcc") or not shutil.which("distccd"):
        SKIPPED.append("distcc (no distcc)")
        return
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    log = os.path.join(work, "distccd.log")
    # The daemon may drop its privileges: it logs to a file the test opens.
    log_file = open(log, "w")
    daemon = subprocess.Popen(["distccd", "--no-detach", "--daemon", "--allow", "127.0.0.1", "--listen",
                               "127.0.0.1", "--port", str(port), "--log-stderr", "--log-level", "info",
                               "--jobs", "4"],
                              stdout=subprocess.DEVNULL, stderr=log_file, start_new_session=True)
    try:
        time.sleep(0.5)
        write(work, C_PROJECT)
        os.makedirs(os.path.join(work, "distcc-home"))
        env = launcher_env(work, DISTCC_HOSTS="127.0.0.1:%d/4" % port, DISTCC_FALLBACK="0",
                           DISTCC_DIR=os.path.join(work, "distcc-home"))
        run(["make", "-s", "-j8", "CC=vrcc distcc gcc"], work, env)
        got = run(["./prog"], work, env).stdout
        expect(got == "-9 6\nmain.c:12\n", "prog built with distcc prints " + repr(got))
        expect(copies(env) == {"main.c", "strs.c", "calc.c"}, "copies: %s" % sorted(copies(env)))
        check_counts(env, work, C_COUNTS)
        with open(log) as f:
            served = f.read()
        expect(served.count("COMPILE_OK") >= 3, "the daemon compiled nothing:\n" + served)
    finally:
        os.killpg(daemon.pid, 15)
        daemon.wait()
        log_file.close()


CHECKS = {
    "make-c": check_make_c,
    "make-clang": check_make_clang,
    "diagnostics": check_diagnostics_and_pass_through,
    "continued-lines": check_continued_lines,
    "wrong-use": check_wrong_use,
    "selection": check_selection,
    "parallel": check_parallel,
    "cmake-ninja": check_cmake_ninja,
    "javac": check_javac,
    "javac-lines": check_javac_lines,
    "original-lines": check_original_lines,
    "warnings": check_warnings,
    "configure": check_configure_probes,
    "private-directory": check_private_directory,
    "javac_uncounted_switch": check_javac_uncounted_switch,
    "ccache": check_ccache,
    "distcc": check_distcc,
}


def run_checks(checks, prefix):
    """Runs the named checks of a launcher test script, each in a working
    directory of its own (kept when it fails, or with --keep); the exit
    status."""
    global BIN, KEEP
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--only", action="append")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    BIN = os.path.abspath(args.bin)
    KEEP = args.keep
    for name, check in checks.items():
        if args.only and name not in args.only:
            continue
        work = tempfile.mkdtemp(prefix=prefix + name + "-")
        try:
            check(work)
            print("ok   %s" % name)
        except AssertionError as e:
            FAILURES.append(name)
            print("FAIL %s (%s)\n%s" % (name, work, e))
        finally:
            if not KEEP and name not in FAILURES:
                shutil.rmtree(work, ignore_errors=True)
    for name in SKIPPED:
        print("skipped %s" % name)
    return 1 if FAILURES else 0


def main():
    return run_checks(CHECKS, "vrcc-e2e-")


if __name__ == "__main__":
    sys.exit(main())
