#!/usr/bin/env python3
"""End to end: small C and C++ programs (tests/kit/cases), instrumented with
the default kit, built with gcc/g++ and clang at -Wall -Wextra -Werror in
several dialects, run with fixed arguments and input; each copy must print
what its original prints, and the counts of the data file must be those
worked out by hand from the program and its input (the table below)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402

CASES_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
C_STDS = ["c89", "gnu89", "c99", "c11", "c17"]
CXX_STDS = ["c++14", "c++17", "c++20"]

# Counts per run, worked out from the program: "3 -2 0 7", then "1".
C_PATHS_RUNS = [
    {"fn classify entry": 2, "case0 case": 1, "ret0 return": 1, "case1 case": 1, "retv return": 1,
     "fn name entry": 1, "other default": 1, "rmany return": 1,
     "fn main entry": 1, "args for-true": 4, "args for-false": 1, "neg if-true": 1, "neg if-false": 3,
     "zero if-true": 1, "zero if-false": 2, "halve while-false": 1, "grow do-false": 1, "rmain return": 1},
    {"fn classify entry": 1, "case1 case": 1, "retv return": 1,
     "fn name entry": 1, "one case": 1, "rone return": 1,
     "fn main entry": 1, "args for-true": 1, "args for-false": 1, "neg if-false": 1,
     "zero if-false": 1, "halve while-false": 1, "grow do-true": 2, "grow do-false": 1, "rmain return": 1},
]
C_PATHS_UNCOUNTED = ["ever for-true", "ever for-false"]
# Why the map says they are not counted, for every case that has them.
REASONS = {("paths.c", "ever", "for-true"): ["the loop has no condition"],
           ("paths.c", "ever", "for-false"): ["the loop has no condition"]}
C_PATHS_ARGS = [(["3", "-2", "0", "7"], ""), (["1"], "")]


# Input "4 -1 2000 7 1": parse throws for -1 (invalid_argument) and 2000
# (out_of_range, caught as std::exception); seen = 4 7 1 0; total 12, twice
# 24, + biggest 7 = 31, + seen[0] = 35, + the clamps 4 5 1 0 = 45; 45 % 4 is
# 1, bad is 11: the nested default, 44.  helper(11): biggest of 1.5 11 0.5,
# clamp(11), square(11) at run time: 132.  square(3) and cube(2) are
# evaluated by the compiler only.  The header's counts add both units'.
CXX_HARD_MAIN = {
    "fn parse entry": 5, "neg if-true": 1, "neg if-false": 4, "huge if-true": 1, "huge if-false": 3,
    "r_parse return": 3,
    "fn main entry": 1, "read while-true": 5, "read while-false": 1, "keep if-true": 3,
    "c_inv catch": 1, "c_exc catch": 1, "r_twice return": 1, "flag if-true": 1,
    "init if-true": 1, "range foreach": 4, "m1 case": 1, "nested_d default": 1, "r_main return": 1,
}
CXX_HARD_HEADER = {
    "fn clamp entry": 5, "clamp_lo if-false": 5, "clamp_hi if-true": 1, "clamp_hi if-false": 4,
    "r_hi return": 1, "r_v return": 4,
    "fn biggest entry": 2, "big_loop for-true": 4, "big_loop for-false": 2, "big_if if-true": 2,
    "big_if if-false": 2, "r_big return": 2,
    "fn Flag::operator bool entry": 1, "r_flag return": 1, "fn square entry": 1, "r_square return": 1,
}
CXX_HARD_HELPER = {"fn helper entry": 1, "r_helper return": 1}


def cxx_hard(mode="count"):
    result = expect("main.cpp", [CXX_HARD_MAIN], ["decl if-true", "decl if-false"], mode)
    result.update(expect("shape.h", [CXX_HARD_HEADER], (), mode))
    result.update(expect("helper.cpp", [CXX_HARD_HELPER], (), mode))
    return result


def expect(file_name, runs, uncounted=(), mode="count"):
    """The expected counts of a data file after the runs: their sum, or in
    flag mode the number of runs that reached each place."""
    total = {}
    for run in runs:
        for place, count in run.items():
            if count:
                total[place] = total.get(place, 0) + (1 if mode == "flag" else count)
    result = {}
    for place, count in total.items():
        where, kind = place.rsplit(" ", 1)
        result[(file_name, where, kind)] = count
    for place in uncounted:
        where, kind = place.rsplit(" ", 1)
        result[(file_name, where, kind)] = [None]
    return result


# The program prints "3 1 -1 0" and "11 6 0 -4".
C_GUARDS = expect("guards.c", [{
    "fn down entry": 2, "down while-true": 4, "down while-false": 2, "down return": 2,
    "fn sign entry": 2, "sign if-true": 1, "sign if-false": 1,
    "fn step entry": 4, "one case": 1, "one if-true": 1, "one return": 1,
    "two case": 1, "two for-true": 2, "two for-false": 1, "two return": 1,
    "three case": 1, "three if-false": 1, "three return": 1, "sw default-implicit": 1, "rstep return": 1,
    "fn main entry": 1, "rmain return": 1}]) | {("guards.c", "sign", "return"): [1, 1]}


# kind() sees ENOENT, ESRCH, EAGAIN, EINTR and ESRCH: the group of ENOENT,
# ENOMEDIUM and ESRCH three times, EAGAIN once, the default once.
C_CASE_SPLIT = expect("split.c", [{
    "fn kind entry": 5, "missing case": 3, "r_missing return": 3, "again case": 1, "r_again return": 1,
    "other default": 1, "r_other return": 1,
    "fn main entry": 1, "loop for-true": 5, "loop for-false": 1, "r_main return": 1}])


# name, folder, language, units, compilers, dialects, mode, runs (arguments, input), expected counts
CASES = [
    ("c_paths", "c_paths", "C", ["paths.c"], ["gcc", "clang"], C_STDS, "count", C_PATHS_ARGS,
     expect("paths.c", C_PATHS_RUNS, C_PATHS_UNCOUNTED)),
    # A C file instrumented as C++ (the default language): its copy compiles
    # and counts as C and as C++.
    ("c_paths_as_cxx", "c_paths", "C++", ["paths.c"], ["gcc", "g++ -x c++"], ["c89", "c11", "c++11", "c++20"],
     "count", C_PATHS_ARGS, expect("paths.c", C_PATHS_RUNS, C_PATHS_UNCOUNTED)),
    ("c_paths_atomic", "c_paths", "C", ["paths.c"], ["gcc", "clang"], ["c99"], "atomic", C_PATHS_ARGS,
     expect("paths.c", C_PATHS_RUNS, C_PATHS_UNCOUNTED)),
    ("c_paths_flag", "c_paths", "C", ["paths.c"], ["gcc", "g++ -x c++"], ["c11", "c++17"], "flag",
     C_PATHS_ARGS, expect("paths.c", C_PATHS_RUNS, C_PATHS_UNCOUNTED, "flag")),
    # Heads read on to a struct's or an initializer's brace: those "entries"
    # are not counted, the real functions are.
    ("c_heads", "c_heads", "C", ["heads.c"], ["gcc", "clang"], ["c99"], "count", [([], "")],
     {**expect("heads.c", [{"fn hello entry": 1, "n if-true": 1, "r_hello return": 1, "r_choose return": 1,
                            "fn main entry": 1, "r_main return": 1}]),
      ("heads.c", "fn pick", "entry"): 1, ("heads.c", "fn choose", "entry"): 1}),
    # A file in the manner of configure's probes: its declarations of
    # library functions and its macros stand before the runtime.
    ("c_probe", "c_probe", "C", ["probe.c"], ["gcc", "clang"], C_STDS, "count", [([], "")],
     expect("probe.c", [{"fn main entry": 1, "never if-false": 1, "r_main return": 1}])),
    # twice(1) and twice(3); the counts written by vrn_write_counts before
    # the return and those written at exit add up.
    ("c_bom", "c_bom", "C", ["bom.c"], ["gcc", "clang"], ["c89", "c11"], "count", [([], "")],
     expect("bom.c", [{"fn twice entry": 2, "big if-true": 1, "big if-false": 1, "rbig return": 1,
                        "rsmall return": 1, "fn main entry": 1, "weak if-true": 1, "rmain return": 1}])),
    # Guards whose statement and a return share their line.
    # -Wextra's -Wimplicit-fallthrough: no counter between the labels.
    ("c_case_split", "c_case_split", "C", ["split.c"], ["gcc", "clang"], ["c99", "c11"], "count", [([], "")],
     C_CASE_SPLIT),
    ("c_guards", "c_guards", "C", ["guards.c"], ["gcc", "clang"], ["c89", "c11"], "count", [([], "")], C_GUARDS),
    ("c_guards_as_cxx", "c_guards", "C++", ["guards.c"], ["g++ -x c++"], ["c++17"], "count", [([], "")],
     C_GUARDS),
    ("cxx_braces", "cxx_braces", "C++", ["braces.cpp"], ["g++", "clang++"], ["c++11", "c++20"], "count",
     [([], "")], expect("braces.cpp", [{"fn B::operator() entry": 1, "fn C::operator() entry": 1,
                                          "r_b return": 1, "r_c return": 1,
                                          "fn A::f entry": 1, "fn A::g entry": 1, "fn main entry": 1,
                                          "r_main return": 1, "fn X::f entry": 1, "r_x return": 1,
                                          "fn AG::f entry": 1, "r_ag return": 1, "fn Fin::g entry": 1,
                                          "r_fin return": 1, "fn H::H entry": 1,
                                          "fn re::DFA::DFA entry": 2}]) |
     {("braces.cpp", "one_line", "return"): [1, 1]}),
    # Functions named in capitals and functions headed by macro calls are
    # counted under their heads; macros whose braces declare a struct, a
    # table or an enum get no function.
    ("c_macro_heads", "c_macro_heads", "C", ["macros.c"], ["gcc", "clang", "g++ -x c++"],
     ["c89", "c11", "c++11", "c++20"], "count", [([], "")],
     expect("macros.c", [{"fn ENTROPY_DEBUG entry": 2, "r_entropy return": 2,
                          "fn START_TEST(test_u0000_char) entry": 1, "fn TEST(Parse, Numbers) entry": 2,
                          "big if-true": 1, "big if-false": 1, "r_big return": 1, "r_small return": 1,
                          "fn main entry": 1, "r_main return": 1}]) |
     {("macros.c", "fn START_TEST(test_never)", "entry"): 0}),
    # A header of two units, templates, inline and constexpr functions, a
    # consteval function, a lambda, an explicit operator bool, while
    # (std::cin >> x), conditions with an init-statement and a declaration,
    # range for, two handlers of one try, nested switches.
    ("cxx_hard", "cxx_hard", "C++", ["main.cpp", "helper.cpp"], ["g++", "clang++"], ["c++17", "c++20"], "count",
     [([], "4 -1 2000 7 1\n")], cxx_hard()),
    ("cxx_hard_flag", "cxx_hard", "C++", ["main.cpp", "helper.cpp"], ["g++"], ["c++20"], "flag",
     [([], "4 -1 2000 7 1\n")], cxx_hard("flag")),
    ("cxx_hard_atomic", "cxx_hard", "C++", ["main.cpp", "helper.cpp"], ["clang++"], ["c++17"], "atomic",
     [([], "4 -1 2000 7 1\n")], cxx_hard()),
]


def run_case(vrinst, work, case, compiler, std):
    name, folder, lang, units, _, _, mode, runs, expected = case
    src_dir = os.path.join(CASES_DIR, folder)
    if compiler.startswith("g++") or compiler.startswith("clang++"):
        if not std.startswith("c++"):
            return None
    elif std.startswith("c++"):
        return None
    where = os.path.join(work, "%s-%s-%s" % (name, compiler.split()[0], std))
    os.makedirs(where)
    sources = {n: os.path.join(src_dir, n) for n in os.listdir(src_dir)}
    inst = os.path.join(where, "inst")
    kitlib.instrument(vrinst, sorted(sources.values()), inst, lang, mode)
    problems = []
    outputs = {}
    for variant, base in (("original", src_dir), ("copy", inst)):
        exe = os.path.join(where, variant)
        cmd = compiler.split() + ["-std=" + std, "-Wall", "-Wextra", "-Werror", "-o", exe] + \
            [os.path.join(base, u) for u in units]
        build = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if build.returncode != 0:
            return ["%s does not build: %s\n%s" % (variant, " ".join(cmd), build.stdout[:3000])]
        data = os.path.join(where, variant + ".data")
        env = dict(os.environ, VRN_DATA=data)
        texts = []
        for args, stdin in runs:
            r = subprocess.run([exe] + args, input=stdin, env=env, cwd=where, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, timeout=30)
            texts.append((r.returncode, r.stdout))
        outputs[variant] = texts
    if outputs["original"] != outputs["copy"]:
        problems.append("the copy prints %r, the original %r" % (outputs["copy"], outputs["original"]))
    if os.path.exists(os.path.join(where, "original.data")):
        problems.append("the original wrote a data file")
    data = os.path.join(where, "copy.data")
    if not os.path.exists(data):
        return problems + ["the copy wrote no data file"]
    records = kitlib.read_data(data)
    if any(r[1] != mode for r in records):
        problems.append("records of another mode than %s" % mode)
    got = kitlib.counts_by_place(data, sources)
    problems += kitlib.compare(got, expected)
    for key, texts in kitlib.reasons_by_place(data, sources).items():
        if key in REASONS and texts != REASONS[key]:
            problems.append("%s: not counted because %s, expected %s" % (" ".join(key), texts, REASONS[key]))
    # The same counts through vrcov's LCOV report: function entries and the
    # outcomes of the decisions on each line.
    vrcov = os.path.join(os.path.dirname(vrinst), "vrcov")
    if os.path.exists(vrcov):
        lcov = os.path.join(where, "copy.info")
        r = subprocess.run([vrcov, "--quiet", "--lcov", lcov, data], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
        if r.returncode != 0:
            problems.append("vrcov: %d %s" % (r.returncode, r.stdout))
        elif kitlib.read_lcov(lcov) != kitlib.lcov_view(data):
            problems.append("vrcov's LCOV report %s differs from the data file %s" %
                            (kitlib.read_lcov(lcov), kitlib.lcov_view(data)))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--case", action="append", help="run only these cases")
    opts = parser.parse_args()
    vrinst = os.path.abspath(opts.binary)
    work = tempfile.mkdtemp(prefix="vrinst-kit-e2e-")
    jobs = []
    for case in CASES:
        if opts.case and case[0] not in opts.case:
            continue
        for compiler in case[4]:
            if not shutil.which(compiler.split()[0]):
                continue
            for std in case[5]:
                jobs.append((case, compiler, std))
    failed = passed = 0
    try:
        passed, failed = kitlib.run_builds(jobs, lambda j: run_case(vrinst, work, *j),
                                           lambda j: "%s (%s -std=%s)" % (j[0][0], j[1], j[2]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("kit end to end: %d passed, %d failed" % (passed, failed))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
