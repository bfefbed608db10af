#!/usr/bin/env python3
"""End-to-end checks of the headers and included sources vrcc measures.

A C++ project whose headers (a template, inline functions, an included .c
file, a header found by #include_next, two headers of one name) are
included by several units of two programs is built with make through vrcc
and run; the report must list each header once with the counts derived by
hand, summed over the units and the programs, and the programs must print
what the plain build's print (__FILE__ of headers found through -I./src,
-iquote and the including file's own directory). A header that does not
compile as a copy falls back to its original with one warning.

    headers_e2e.py --bin build/bin [--only NAME] [--keep]
"""

import os
import re
import shutil
import sys

import e2e
from e2e import expect, launcher_env, run, write


# a.cpp reaches where.h first through inc/over/cfg.h, which finds it by the
# quote chain (-iquote ./src or -I./src: "./src/where.h"); b.cpp includes it
# first from its own directory ("src/where.h"). spot.h holds nothing to
# count and keeps its original. sub/pick.h's "local.h" is sub/local.h, its
# own directory's, not src/local.h.
PROJECT = {
    "Makefile": """
        FLAGS = -Wall -Wextra -Werror -MMD -Iinc/over -Iinc/base
        all: prog1 prog2
        prog1: main1.o src/a.o src/b.o
        \t$(CXX) -o $@ $^
        prog2: main2.o src/a.o
        \t$(CXX) -o $@ $^
        src/a.o: FLAGS += -iquote ./src
        src/b.o: FLAGS += -I./src
        %.o: %.cpp
        \t$(CXX) $(FLAGS) -c $< -o $@
        -include main1.d main2.d src/a.d src/b.d
        """,
    "src/shapes.h": """
        #ifndef SHAPES_H
        #define SHAPES_H
        template <typename T>
        T clamp_to(T v, T hi)
        {
            if (v > hi)
                return hi;
            return v;
        }

        inline int twice_if_even(int x)
        {
            if (x % 2 == 0)
                return 2 * x;
            return x;
        }
        #endif
        """,
    "src/table.c": """
        static int lookup(int k)
        {
            if (k < 3)
                return k * 10;
            return -1;
        }
        """,
    "src/where.h": """
        #pragma once
        static inline const char *where_file() { return __FILE__; }
        """,
    "src/spot.h": """
        #pragma once
        static const char *const spot_name = __FILE__;
        """,
    "src/local.h": """
        #ifndef TOP_LOCAL_H
        #define TOP_LOCAL_H
        inline int top_local(int x)
        {
            if (x > 5)
                return 3;
            return 4;
        }
        #endif
        """,
    "src/sub/local.h": """
        #ifndef SUB_LOCAL_H
        #define SUB_LOCAL_H
        inline int sub_local(int x)
        {
            if (x > 0)
                return 1;
            return 2;
        }
        #endif
        """,
    "src/sub/pick.h": """
        #include "local.h"
        """,
    "inc/over/cfg.h": """
        #ifndef OVER_CFG_H
        #define OVER_CFG_H
        #include_next <cfg.h>
        #include "where.h"
        inline int cfg_value()
        {
            if (base_cfg() > 1)
                return base_cfg() + 100;
            return 0;
        }
        #endif
        """,
    "inc/base/cfg.h": """
        #ifndef BASE_CFG_H
        #define BASE_CFG_H
        #include "spot.h"
        inline int base_cfg() { return 7; }
        #endif
        """,
    "src/a.cpp": """
        #include <cfg.h>
        #include "where.h"
        #include "local.h"
        #include "sub/pick.h"
        #include "shapes.h"
        #include "table.c"
        #include <cstdio>

        int a_run(int n)
        {
            std::printf("a %s %s %d %d %d\\n", where_file(), spot_name, cfg_value(), top_local(n), sub_local(n));
            return clamp_to(n, 4) + twice_if_even(n) + lookup(n);
        }
        """,
    "src/b.cpp": """
        #include "where.h"
        #include <cfg.h>
        #include "shapes.h"
        #include "table.c"
        #include <cstdio>

        int b_run(int n)
        {
            std::printf("b %s %s\\n", where_file(), spot_name);
            double d = clamp_to(n * 1.5, 2.0);
            return static_cast<int>(d) + lookup(n);
        }
        """,
    "main1.cpp": """
        #include <cstdio>
        int a_run(int n);
        int b_run(int n);
        int main()
        {
            int sum = a_run(1) + a_run(6) + b_run(0);
            std::printf("%d\\n", sum);
            return 0;
        }
        """,
    "main2.cpp": """
        #include <cstdio>
        int a_run(int n);
        int main()
        {
            std::printf("%d\\n", a_run(2));
            return 0;
        }
        """,
}

# What the programs print, by hand: a_run(1) gives 1 + 1 + 10, a_run(6)
# 4 + 12 - 1, b_run(0) 0 + 0; a_run(2) 2 + 4 + 20. cfg_value is 7 + 100.
OUTPUT = {
    "prog1": "a ./src/where.h ./src/spot.h 107 4 1\na ./src/where.h ./src/spot.h 107 3 1\n"
             "b src/where.h ./src/spot.h\n27\n",
    "prog2": "a ./src/where.h ./src/spot.h 107 4 1\n26\n",
}

# The counts of prog1 and prog2 run once each, by hand: a_run runs for 1, 6
# and 2, b_run for 0. clamp_to is entered for 1, 6, 2 (int) and 0.0
# (double), only 6 above its bound; lookup for 1, 6, 2 and 0, only 6 not
# below 3; cfg_value three times, calling base_cfg twice each time.
COUNTS = {
    "src/shapes.h": {"fn": {"clamp_to": 4, "twice_if_even": 3}, "br": {6: [1, 3], 13: [2, 1]}},
    "src/table.c": {"fn": {"lookup": 4}, "br": {3: [3, 1]}},
    "src/where.h": {"fn": {"where_file": 4}, "br": {}},
    "src/local.h": {"fn": {"top_local": 3}, "br": {5: [1, 2]}},
    "src/sub/local.h": {"fn": {"sub_local": 3}, "br": {5: [3, 0]}},
    "inc/over/cfg.h": {"fn": {"cfg_value": 3}, "br": {7: [3, 0]}},
    "inc/base/cfg.h": {"fn": {"base_cfg": 6}, "br": {}},
    "src/a.cpp": {"fn": {"a_run": 3}, "br": {}},
    "src/b.cpp": {"fn": {"b_run": 1}, "br": {}},
    "main1.cpp": {"fn": {"main": 1}, "br": {}},
    "main2.cpp": {"fn": {"main": 1}, "br": {}},
}


def report(env, src, data):
    """vrcov's LCOV report of `data`, by path relative to `src`: each file's
    function entries and decision outcomes, and how often it is listed."""
    info = os.path.join(src, "coverage.info")
    run([os.path.join(e2e.BIN, "vrcov"), "--quiet", "--root", src, "--lcov", info, data], src, env)
    got, listed, current = {}, {}, None
    with open(info) as f:
        for line in f:
            key, _, value = line.strip().partition(":")
            if key == "SF":
                name = os.path.relpath(value, src) if os.path.isabs(value) else value
                listed[name] = listed.get(name, 0) + 1
                current = got.setdefault(name, {"fn": {}, "br": {}})
            elif key == "FNDA":
                count, function = value.split(",", 1)
                current["fn"][function] = int(count)
            elif key == "BRDA":
                number, _, _, taken = value.split(",")
                current["br"].setdefault(int(number), []).append(0 if taken == "-" else int(taken))
    return got, listed


def check_make(work):
    src = os.path.join(work, "proj")
    plain = os.path.join(work, "plain")
    write(src, PROJECT)
    shutil.copytree(src, plain)
    run(["make", "-s", "-j4", "CXX=g++"], plain)
    for program, want in OUTPUT.items():
        printed = run(["./" + program], plain).stdout
        expect(printed == want, "the plain %s prints %r" % (program, printed))

    env = launcher_env(work)
    run(["make", "-s", "-j4", "CXX=vrcc g++"], src, env)
    for program, want in OUTPUT.items():
        printed = run(["./" + program], src, env).stdout
        expect(printed == want, "%s built through vrcc prints %r, the plain one %r" % (program, printed, want))
    expect(e2e.header_copies(env) == {"shapes.h", "table.c", "where.h", "local.h", "cfg.h"},
           "headers compiled from copies: %s" % sorted(e2e.header_copies(env)))
    e2e.check_maps_whole(env)
    got, listed = report(env, src, env["VRN_DATA"])
    expect(all(n == 1 for n in listed.values()), "files listed more than once: %s" % listed)
    for name, want in COUNTS.items():
        expect(got.get(name) == want, "counts of %s: %s, derived by hand: %s" % (name, got.get(name), want))
    expect(set(got) == set(COUNTS), "the report lists %s" % sorted(got))

    # The copy-tree way counts the same: every source and header
    # instrumented over a copy of the tree.
    e2e.check_same_report_as_copy_tree(
        work, src, env, [n for n in PROJECT if n != "Makefile"], "C++", ["make", "-s", "CXX=g++"],
        ["sh", "-c", "./prog1 && ./prog2"])

    # The dependency files name the original headers: touching one rebuilds
    # the units that include it, and only those.
    with open(os.path.join(src, "src", "a.d")) as f:
        deps = f.read()
    expect(env["VRN_CC_DIR"] not in deps and "src/sub/local.h" in deps and "inc/base/cfg.h" in deps,
           "a.d: " + deps)
    os.utime(os.path.join(src, "src", "local.h"), (1, 2e9))
    rebuilt = run(["make", "CXX=vrcc g++"], src, env).stdout
    expect("src/a.cpp" in rebuilt and "src/b.cpp" not in rebuilt, "after touching local.h: " + rebuilt)


def check_diagnostics(work):
    """A warning in a header names the header as the plain compile does."""
    write(work, {
        "src/warn.h": """
            inline int warned(int x)
            {
                int unused = 0;
                if (x > 1)
                    return 1;
                return 0;
            }
            """,
        "src/w.cpp": '#include "warn.h"\nint w(int x) { return warned(x); }\n',
    })
    env = launcher_env(work)
    command = ["-Wall", "-I./src", "-c", "src/w.cpp", "-o", "w.o"]
    plain = run(["g++"] + command, work).stderr
    got = run(["vrcc", "g++"] + command, work, env).stderr
    expect("src/warn.h:3:" in plain and env["VRN_CC_DIR"] not in got and
           [l for l in got.splitlines() if "warning:" in l][0].startswith("src/warn.h:3:"),
           "plain:\n%s\nvrcc:\n%s" % (plain, got))
    expect(e2e.header_copies(env) == {"warn.h"}, "copies: %s" % sorted(e2e.header_copies(env)))


def check_fallback(work):
    """A header of members included inside a class does not compile as a
    copy: it is compiled from its original, by this unit and the next, with
    one warning; the unit's other header and its own code keep their counts."""
    write(work, {
        "members.h": """
            int get() const
            {
                if (v > 0)
                    return v;
                return 0;
            }
            """,
        "ok.h": """
            inline bool odd(int x)
            {
                if (x % 2)
                    return true;
                return false;
            }
            """,
        "m.cpp": """
            #include <cstdio>
            #include "ok.h"
            struct S {
                int v;
            #include "members.h"
            };
            int main()
            {
                S s{3};
                if (odd(s.get()))
                    std::printf("ok\\n");
                return 0;
            }
            """,
    })
    shutil.copy(os.path.join(work, "m.cpp"), os.path.join(work, "n.cpp"))
    env = launcher_env(work)
    out = run(["vrcc", "g++", "-Wall", "m.cpp", "-o", "m"], work, env)
    again = run(["vrcc", "g++", "-Wall", "n.cpp", "-o", "n"], work, env)
    for program in ("m", "n"):
        expect(run(["./" + program], work, env).stdout == "ok\n", program + " prints the wrong thing")
    with open(os.path.join(env["VRN_CC_DIR"], "warnings.log")) as f:
        logged = f.read().splitlines()
    want = "vrcc: warning: %s is compiled without coverage: its instrumented copy does not compile in m.cpp" % (
        os.path.join(work, "members.h"))
    expect(logged == [want], "log: %s" % logged)
    expect("members.h is compiled without coverage" in out.stderr and "vrcc" not in again.stderr,
           "vrcc says: %s%s" % (out.stderr, again.stderr))
    got, _ = report(env, work, env["VRN_DATA"])
    want = {"m.cpp": {"fn": {"main": 1}, "br": {10: [1, 0]}}, "n.cpp": {"fn": {"main": 1}, "br": {10: [1, 0]}},
            "ok.h": {"fn": {"odd": 2}, "br": {3: [2, 0]}}}
    expect(got == want, "report: %s" % got)


def check_ccache(work):
    """Through vrcc and ccache, a unit whose header has a copy is served by
    the cache when nothing changed, and compiled anew when the header did."""
    if not shutil.which("ccache"):
        e2e.SKIPPED.append("headers through ccache (no ccache)")
        return
    header = os.path.join(work, "src", "h.h")
    write(work, {
        "src/h.h": "inline int above(int x)\n{\n    if (x > 1)\n        return 10;\n    return 20;\n}\n",
        "src/u.cpp": '#include "h.h"\nint main() { return above(2); }\n',
    })
    env = launcher_env(work, CCACHE_DIR=os.path.join(work, "ccache"), CCACHE_NOHASHDIR="1")
    results = []
    for name in ("first", "again", "edited"):
        if name == "edited":
            with open(header) as f:
                text = f.read()
            with open(header, "w") as f:
                f.write(text.replace("return 10", "return 30"))
        env["CCACHE_LOGFILE"] = os.path.join(work, name + ".log")
        run(["vrcc", "ccache", "g++", "-Isrc", "-c", "src/u.cpp", "-o", "u.o"], work, env)
        run(["g++", "-o", name, "u.o"], work, env)
        results.append(run(["./" + name], work, env, check=False).returncode)
        with open(env["CCACHE_LOGFILE"]) as f:
            results.append(bool(re.search(r"Result: (direct|preprocessed)_cache_hit", f.read())))
    expect(results == [10, False, 10, True, 30, False], "status and cache hit of each build: %s" % results)
    expect(e2e.header_copies(env) == {"h.h"}, "copies: %s" % sorted(e2e.header_copies(env)))


def check_c_and_cxx(work):
    """A header that a C unit and a C++ unit of one program share is one file
    with one map: pos is entered for 1 (from C++) and -1 (from C)."""
    write(work, {
        "h.h": "static inline int pos(int x)\n{\n    if (x > 0)\n        return 1;\n    return 0;\n}\n",
        "c.c": '#include "h.h"\nint c_side(int x) { return pos(x); }\n',
        "m.cpp": '#include "h.h"\nextern "C" int c_side(int);\nint main() { return pos(1) + c_side(-1) - 1; }\n',
    })
    env = launcher_env(work)
    run(["vrcc", "gcc", "-Wall", "-Wextra", "-Werror", "-c", "c.c", "-o", "c.o"], work, env)
    run(["vrcc", "g++", "-Wall", "-Wextra", "-Werror", "-c", "m.cpp", "-o", "m.o"], work, env)
    run(["g++", "c.o", "m.o", "-o", "m"], work, env)
    run(["./m"], work, env)
    got, listed = report(env, work, env["VRN_DATA"])
    expect(got.get("h.h") == {"fn": {"pos": 2}, "br": {3: [1, 1]}} and listed.get("h.h") == 1,
           "report: %s" % got)


CHECKS = {
    "make": check_make,
    "diagnostics": check_diagnostics,
    "fallback": check_fallback,
    "ccache": check_ccache,
    "c-and-c++": check_c_and_cxx,
}


def main():
    return e2e.run_checks(CHECKS, "vrcc-headers-")


if __name__ == "__main__":
    sys.exit(main())
