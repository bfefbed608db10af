#!/usr/bin/env python3
"""The fuzzer's test of what reads as a program (round_trip_check --program):
inputs that no compiler would take are told from programs, and the forms of
real code that look odd (directive clauses that each open a brace, #if 0
around other text, a keyword as a macro's argument, a Java switch
expression) stay programs.  Then the round-trip check over sources whose
copies a naive reading gets wrong."""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (language, source, the rule it breaks or None for a program)
CASES = [
    ("c", "void f(void) { switch(){case}:{} }\n", "a condition without its parentheses"),
    ("c", "int f(void) { return class; }\n", "a jump without its operand or ';'"),
    ("c", "int f(int a) { if (a) ??/\n return 1; }\n", "a trigraph other than a bracket's"),
    ("c", "int f(int a) { return a ??' '; }\n", "a trigraph other than a bracket's"),
    ("c", "char c = '';\n", "an empty character literal"),
    ("c", "void f(int x) { case 1: x++; }\n", "a case label out of place or without its value"),
    ("c", "void f(int x) { switch (x) { case 1 x++; } }\n", "a case label without its ':'"),
    ("c++", "void f(int x) { switch (x) { case !: x++; } }\n", "a case label whose value is no expression"),
    ("c", "void f(int x) { switch (x) { case 1 +: x++; } }\n", "a case label whose value is no expression"),
    ("java", "class A { void f(int x) { switch (x) { case *2: x++; } } }\n", "a case label whose value is no expression"),
    ("c", "void f(int x) { x = 1 if (x) x++; }\n", "a statement keyword inside another statement"),
    ("java", "class A { void f(int v) { switch (v) { case 1 -> g() default -> h(); } } }\n",
     "a statement keyword inside another statement"),
    ("java", "class A { Object f(int v) { return switch (v) { case 1 -> 2; default -> g 0 -> 3; }; } }\n",
     "an arrow after no case label or parameters"),
    ("java", "class A { int f(int v) { return 5itch; } }\n", "a number of no form"),
    ("java", "class A { int x = switch (k) { case 1 -> 5; default -> g }; }\n", "a statement without its ';'"),
    ("c", "void f(int x) { x++; }}\n", "an unbalanced bracket"),
    ("c", "void f(int x) { x++;\n", "an unclosed bracket"),
    ("c", "int a\x07b;\n", "a byte no program holds there"),
    ("c", "#uint x\n", "an unknown directive"),
    ("c", "void s(int x) { switch (x) { case 3:#{ #def6; } } }\n", "a byte no program holds there"),
    ("c", "/* open\n", "an unclosed comment"),
    # A "/*" in a directive's literal opens no comment: the next line is code.
    ("c", "#if A\n#else \"/* a\n\x07 */\n#endif\n", "a byte no program holds there"),
    ("c", "#(at? x\n#1at y\n", "an unknown directive"),
    # The scanner passes over carriage returns, so the comment ends here.
    ("c", "/* a *\r/ \xdc */ int x;\n", "a byte no program holds there"),
    ("java", "class A { void f() { int x = 1; #x } }\n", "a byte no program holds there"),
    ("java", "class A { String s = \"\"\"\"\"\"x\"; }\n", "a text block on its opening line"),
    ("c", "void f(int *p) { if (p) /**/*p = 1; }\n", None),
    ("c", "void f(int c) {\n#ifdef A\n  if (c) {\n#else\n  if (!c) {\n#endif\n    c++;\n  }\n}\n", None),
    ("c", "#if 0\nfor {set r 0} {$r<9} {incr r} {\n#endif\nint x;\n", None),
    ("c++", "#if 0\nint x #endif\n#else\nint y;\n", "a conditional directive inside a line"),
    ("c", "X m[] = { F(if, 1), F(else, 2) };\n", None),
    ("c", "int f(int a) <% if (a) return 1; return 0; %>\nint g(int a) ??< return a; ??>\n", None),
    ("c++", "const char *s = R\"x(\" ) }\n)x\";\nstd::vector<::T> v;\n", None),
    ("c++", "int f() { if constexpr (sizeof(int) == 4) return 1; return 0; }\n", None),
    ("java", "class A { int f(int v) { return switch (v) { case 1 -> 2; default -> 3; }; } }\n", None),
    ("java", "class A { long x = 10L + 0x1Fl + 1_000 + (long) 1e5 + (long) 2.5f; Runnable r = () -> f(); }\n", None),
    ("c", "void f(int x) { switch (x) { case -1: case (2): case 'a': case 1 ... 3: case A[0]: x++; } }\n", None),
    ("c++", "void f(int x) { switch (x) { case ::N::K: case !0: case sizeof(T<int>): x++; } }\n", None),
    ("java", "class A { int f(Object o) { switch (o) { case P(int a, int b) -> 1; case null, default -> 2; } } }\n", None),
    ("java", "class A { String s = \"\"\"\n  a \"quoted\" text\n  \"\"\"; }\n", None),
    # A switch is a C or C++ statement: never after a cast or a group; but
    # after a head or a macro's arguments it is one.
    ("c", "int f(int k) { int o = (int) switch (k) { case 1: return 1; } return o; }\n", "a switch after a cast"),
    ("c++", "int f(int k) { return (int) switch (k) { default: return 2; }; }\n", "a switch after a cast"),
    ("c", "void f(int k) { while (k) switch (k) { case 1: k = 0; } FOREACH(k) switch (k) { default: k++; } }\n", None),
    # C has no arrow labels; a Java arrow never follows another.
    ("c", "void f(int k) { switch (k) { case 1 -> g(); } }\n", "a case label without its ':'"),
    ("java", "class A { int f(int v) { return switch (v) { case 1 ->-> { yield 2; } }; } }\n", "an arrow after an arrow"),
]

# Sources the round-trip check must get back from their copies.
ROUND_TRIPS = [
    # The '/' that closes a comment opens no other one.
    ("C", "a.c", "int f(int *p) {\n  if (p) /**/*p = 1;\n  return 0;\n}\n"),
    # A Java group that ends in its own break gets only the added default,
    # and its copy reads like that of a group without the break; both kinds
    # in one file.
    ("Java", "A.java", "class A {\n  int f(int v) {\n    switch (v) { case 5: v = 1; break; }\n"
                       "    switch (v) { case 5: v = 2; }\n    switch (v) { case 6: v = 3; break; }\n"
                       "    return v;\n  }\n}\n"),
    # A comment that a directive's line opens goes on as the directive's;
    # a "/*" in a directive's literal opens none.
    ("C", "b.c", "int f(int x) {\n  switch (x) {\n  case 1:\n#define Z 2 /* if (x) {\n } */\n"
                 "#define S \"/*\"\n    x++;\n  }\n  return x;\n}\n"),
    # A case group that a directive line ends gets its decision on a line
    # of its own, without the next line's indentation.
    ("C", "c.c", "void s(int y) {\n  switch (y) {\n  case 4:\n#define Z 2\n  case 5:\n    y = 5;\n  }\n}\n"),
    # A label's loop, or an arrow rule's block, may follow a comment.
    ("Java", "D.java", "class D {\n  int f(int v) {\n    return switch (v) { case 1 -> 5; default -> /* other\n"
                       "    */ { yield 6; } };\n  }\n}\n"),
    ("Java", "C.java", "class C {\n  void f(int[] a) {\n    outer: /* all\n    */ for (int x : a) { continue outer; }\n"
                       "  }\n}\n"),
    # In Java a carriage return alone ends a line, and a line comment.
    ("Java", "E.java", "class E {\r  int f() { // a\r    return 2; }\r}\r"),
    # The line break after a finally's brace follows a comment between them.
    ("Java", "B.java", "class B {\n  void f() {\n    try { f(); } finally /* always\n    */ { f(); }\n  }\n}\n"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--checker", required=True)
    opts = parser.parse_args()
    opts.binary, opts.checker = os.path.abspath(opts.binary), os.path.abspath(opts.checker)
    failures = []
    with tempfile.TemporaryDirectory(prefix="vrinst-shape-") as work:
        for n, (language, source, rule) in enumerate(CASES):
            path = os.path.join(work, "case%d" % n)
            with open(path, "wb") as f:
                f.write(source.encode("latin-1"))
            args = [opts.checker, "--program"] + (["--java"] if language == "java" else []) + [path]
            run = subprocess.run(args, stdout=subprocess.PIPE, text=True, errors="replace")
            said = run.stdout.strip().split(": ", 1)[1].split(" (line")[0] if run.returncode == 1 else None
            if run.returncode not in (0, 1) or said != rule:
                failures.append("%r: %s, expected %s" % (source, said or "a program", rule or "a program"))
        probes = os.path.join(HERE, "marker_probes.tcl")
        for n, (language, name, source) in enumerate(ROUND_TRIPS):
            where = os.path.join(work, "trip%d" % n)
            os.makedirs(where)
            path = os.path.join(where, name)
            with open(path, "w") as f:
                f.write(source)
            empty = os.path.join(where, "empty")
            open(empty, "w").close()
            run = subprocess.run([opts.binary, "-lang", language, "-tcl", probes, "-alias", empty, "-ignore", empty,
                                  "-batch", path], cwd=where, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 text=True)
            copy = os.path.join(where, name.replace(".", ".inst."))
            check = subprocess.run([opts.checker] + (["--java"] if language == "Java" else []) + [path, copy],
                                   stdout=subprocess.PIPE, text=True)
            if run.returncode != 0 or check.returncode != 0:
                failures.append("%s: %s%s" % (name, run.stdout, check.stdout))
    for failure in failures:
        print("FAIL " + failure)
    print("program shapes and round trips: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
