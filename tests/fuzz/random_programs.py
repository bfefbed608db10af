#!/usr/bin/env python3
"""Differential check on generated programs: random but valid C (or C++)
functions full of the statements the instrumenter handles (if/else chains,
loops of every kind, switches with case groups and defaults, goto and labels,
returns in every position, blocks, comments and directives between tokens;
in C++ also member functions with initializer lists, function templates in
namespaces, range-based for, try/catch and lambdas).
Each program is compiled and run as it is, then instrumented with the
default instrumentation file (the copy counts every path), compiled and run
again: the copy must compile and must print the same result.

    python3 tests/fuzz/random_programs.py --binary build/bin/vrinst [--count 200] [--seed 1] [--lang C]
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

UTIL = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "util")


class Generator:
    def __init__(self, rng, cpp=False):
        self.rng = rng
        self.labels = 0
        self.cpp = cpp

    def expr(self, depth=0):
        r = self.rng.random()
        if depth > 2 or r < 0.3:
            return self.rng.choice(["a", "b", "c", "n", str(self.rng.randint(0, 9))])
        op = self.rng.choice(["+", "-", "*", "<", ">", "==", "!=", "&&", "||", "&", "^"])
        e = "%s %s %s" % (self.expr(depth + 1), op, self.expr(depth + 1))
        if self.rng.random() < 0.3:
            e = "(%s)" % e
        if self.rng.random() < 0.1:
            e = "%s ? %s : %s" % (e, self.expr(depth + 1), self.expr(depth + 1))
        if self.rng.random() < 0.1:
            e = "f%d(%s)" % (self.rng.randint(0, 1), e)
        return e

    def simple(self):
        return self.rng.choice([
            "a = %s;" % self.expr(), "b += %s;" % self.expr(), "c ^= %s;" % self.expr(),
            "n++;", ";", "trace(%s);" % self.expr(), "a = (b > c) ? b : c;",
        ])

    def block(self, indent, depth):
        lines = ["{"]
        for _ in range(self.rng.randint(0, 3)):
            lines += self.statement(indent + "  ", depth + 1)
        lines.append("}")
        return lines

    def body(self, indent, depth):
        """A statement used as a body: a block or a single statement."""
        if self.rng.random() < 0.5 or depth > 3:
            return [" " + self.simple()] if self.rng.random() < 0.6 else [" " + "return %s;" % self.expr()]
        return self.block(indent, depth)

    def statement(self, indent, depth):
        r = self.rng.random()
        out = []
        if depth > 4 or r < 0.25:
            out.append(indent + self.simple())
        elif r < 0.35:
            out.append(indent + "if (%s)" % self.expr())
            out += [indent + l for l in self.body(indent, depth)]
            while self.rng.random() < 0.5:
                if self.rng.random() < 0.5:
                    out.append(indent + "else if (%s)" % self.expr())
                else:
                    out.append(indent + "else")
                    out += [indent + l for l in self.body(indent, depth)]
                    break
                out += [indent + l for l in self.body(indent, depth)]
        elif r < 0.45:
            out.append(indent + "while ((%s) && n < 50) { n++;" % self.expr())
            out += self.statement(indent + "  ", depth + 1)
            out.append(indent + "}")
        elif r < 0.52:
            out.append(indent + "do { n++;")
            out += self.statement(indent + "  ", depth + 1)
            out.append(indent + "} while ((%s) && n < 50);" % self.expr())
        elif r < 0.6:
            init = self.rng.choice(["int i = 0", "a = 0", ""])
            step = "i++, n++" if init.startswith("int") else "n++"
            cond = self.rng.choice(["i < 3", "n < 40", ""]) if init.startswith("int") else self.rng.choice(["n < 40", ""])
            if cond == "":
                out.append(indent + "for (%s; ; %s) { if (n > 45) break;" % (init, step))
            else:
                out.append(indent + "for (%s; %s; %s) {" % (init, cond, step))
            out += self.statement(indent + "  ", depth + 1)
            out.append(indent + "}")
        elif r < 0.7:
            out.append(indent + "switch (%s) {" % self.expr())
            values = self.rng.sample(range(6), self.rng.randint(0, 4))
            for k, v in enumerate(values):
                out.append(indent + "case %d:" % v)
                if k + 1 < len(values) and self.rng.random() < 0.3:
                    continue  # a case group: the next label follows at once
                out += self.statement(indent + "  ", depth + 1)
                if self.rng.random() < 0.7:
                    out.append(indent + "  break;")
            if self.rng.random() < 0.5:
                out.append(indent + "default:")
                out += self.statement(indent + "  ", depth + 1)
            out.append(indent + "}")
        elif r < 0.75:
            label = "L%d" % self.labels
            self.labels += 1
            out.append(indent + "if (n++ < 3) goto %s;" % label)
            out += self.statement(indent, depth + 1)
            out.append(indent + "%s: c++;" % label)
        elif r < 0.8:
            out.append(indent + "/* a comment { ( */ // and another\n" + indent + self.simple())
        elif r < 0.85:
            out.append("#ifdef NEVER_DEFINED")
            out.append(indent + "a = 1;")
            out.append("#else")
            out.append(indent + "a = 2;")
            out.append("#endif")
        elif r < 0.9:
            out.append(indent + "if (%s) return %s;" % (self.expr(), self.expr()))
        elif self.cpp and r < 0.94:
            kind = self.rng.random()
            if kind < 0.3:
                out.append(indent + "for (int v : {1, 2, 3}) { n += v;")
                out += self.statement(indent + "  ", depth + 1)
                out.append(indent + "}")
            elif kind < 0.6:
                out.append(indent + "try { if (%s) throw (int)(%s); n++; }" % (self.expr(), self.expr()))
                out.append(indent + "catch (int e) { c += e; }")
                if self.rng.random() < 0.5:
                    out.append(indent + "catch (...) { c--; }")
            else:
                # In braces: the default label added at the end of a switch
                # without one must not jump past an initialized declaration.
                out.append(indent + "{ auto l%d = [&](int q) { if (q > a) return q; return a + b; };" % self.labels)
                out.append(indent + "  c += l%d(%s); }" % (self.labels, self.expr()))
                self.labels += 1
        else:
            out += [indent + l for l in self.block(indent, depth)]
        return out

    def program(self, count):
        lines = ["#include <stdio.h>"]
        if self.cpp:
            lines.append("#include <initializer_list>")
        lines += ["static int trace(int v) { return v; }", "static int f0(int v) { return v + 1; }",
                  "static int f1(int v) { return v * 2; }"]
        calls = []
        for k in range(count):
            # In C++ some functions are members of a class or stand in a namespace.
            place = self.rng.random() if self.cpp else 1.0
            if place < 0.3:
                lines.append("struct S%d {" % k)
                lines.append("  int m;")
                lines.append("  S%d() : m(1) { }" % k)
                lines.append("  int g(int a, int b) const")
                calls.append("S%d().g" % k)
            elif place < 0.5:
                lines.append("namespace ns%d {" % k)
                lines.append("template <typename T> T g(T a, T b)")
                calls.append("ns%d::g<int>" % k)
            else:
                lines.append("int g%d(int a, int b)" % k)
                calls.append("g%d" % k)
            lines.append("{")
            lines.append("  int c = 0, n = 0;")
            for _ in range(self.rng.randint(1, 6)):
                lines += self.statement("  ", 0)
            lines.append("  return a + b + c + n;")
            lines.append("}")
            if place < 0.3:
                lines.append("};")
            elif place < 0.5:
                lines.append("}")
        lines.append("int main(void)")
        lines.append("{")
        lines.append("  long sum = 0;")
        for call in calls:
            lines.append("  for (int x = 0; x < 4; x++) sum = sum * 31 + %s(x, 3 - x);" % call)
        lines.append('  printf("%ld\\n", sum);')
        lines.append("  return 0;")
        lines.append("}")
        return "\n".join(lines) + "\n"


def check_program(binary, work, lang, seed, i):
    """None when the generated program is passed over, else a problem text or ''."""
    compiler = "gcc" if lang == "C" else "g++"
    ext = ".c" if lang == "C" else ".cpp"
    rng = random.Random(seed * 100003 + i)
    source = Generator(rng, cpp=lang == "C++").program(rng.randint(1, 4))
    src = os.path.join(work, "p%d%s" % (i, ext))
    with open(src, "w") as f:
        f.write(source)
    exe = os.path.join(work, "p%d" % i)
    if subprocess.run([compiler, "-w", "-o", exe, src], stderr=subprocess.DEVNULL).returncode != 0:
        return None  # the generator wrote something the compiler refuses
    try:
        want = subprocess.run([exe], stdout=subprocess.PIPE, timeout=3).stdout
    except subprocess.TimeoutExpired:
        return None  # a loop the generator made endless
    out = os.path.join(work, "out%d" % i)
    # The default instrumentation file: the copy counts, into a data file of its own.
    run = subprocess.run([binary, "-batch", "-lang", lang, "-ignore", "none.ign",
                          "-alias", "none.al", "-o", out, src],
                         cwd=work, env=dict(os.environ, VRN_UTIL=UTIL), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    copy = os.path.join(out, "p%d.inst%s" % (i, ext))
    if run.returncode != 0 or "ERROR[" in run.stdout or run.stderr:
        problem = "vrinst: %d\n%s%s" % (run.returncode, run.stdout, run.stderr)
    else:
        build = subprocess.run([compiler, "-w", "-o", exe + "i", copy], stderr=subprocess.PIPE, text=True)
        if build.returncode != 0:
            problem = "the copy does not compile:\n" + "\n".join(build.stderr.splitlines()[:10])
        else:
            try:
                got = subprocess.run([exe + "i"], stdout=subprocess.PIPE, timeout=3,
                                     env=dict(os.environ, VRN_DATA=os.path.join(out, "vrcov.data"))).stdout
                problem = "" if got == want else "the copy prints %r, the original %r" % (got, want)
            except subprocess.TimeoutExpired:
                problem = "the copy does not end, the original does"
    if problem:
        keep = os.path.join(tempfile.gettempdir(), "vrinst-random-fail-%d-%d%s" % (seed, i, ext))
        shutil.copyfile(src, keep)
        problem = "(kept as %s) %s" % (keep, problem)
    return problem


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--lang", default="C", choices=["C", "C++"])
    opts = parser.parse_args()
    binary = os.path.abspath(opts.binary)
    work = tempfile.mkdtemp(prefix="vrinst-random-")
    open(os.path.join(work, "none.ign"), "w").close()
    passed = failed = skipped = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = pool.map(lambda i: check_program(binary, work, opts.lang, opts.seed, i), range(opts.count))
            for i, problem in enumerate(results):
                if problem is None:
                    skipped += 1
                elif problem:
                    failed += 1
                    print("FAIL program %d %s" % (i, problem))
                else:
                    passed += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("random programs: %d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
