#!/usr/bin/env python3
"""MC/DC end to end: the C and C++ programs of tests/kit/cases/mcdc,
instrumented with the default kit, built with gcc/g++ and clang at -Wall
-Wextra -Werror in several dialects, run with fixed arguments; each copy
must print what its original prints, every decision's executed test vectors
must be those worked out by hand from the program and its input (the tables
below: vectors of concurrent, nested and recursive evaluations all counted,
none mixed), and vrcov must name exactly the conditions not shown, with the
vector that would show each.  The Java program likewise, built with javac
-Xlint:all -Werror in the three probe modes, and a copy made for Java 11."""
import argparse
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kitlib  # noqa: E402

CASE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases", "mcdc")
C_ARGS = ["1", "2", "3", "12", "28", "40"]

# Per decision (its marker), the executed vectors ("values outcome") and how
# often.  The arguments' bits a..f:  1: a   2: b   3: a b   12: c d
# 28: c d e   40: d f.  in_range runs for 1, -4, 2, -3, 3, -2, 12, 28, 40;
# the loop starts at i = 7 and stops at 3; depth(1, 4) evaluates its
# decision again for n = 2 inside its third condition, depth(5, 4) stops at
# the first.
C_VECTORS = {
    "two": {"TF F": 1, "F- F": 4, "TT T": 1},
    "three": {"T-- T": 2, "FT- T": 1, "FFT T": 2, "FFF F": 1},
    "four": {"TF-- T": 1, "F-F- F": 2, "TTF- F": 1, "F-TT T": 2},
    "five": {"T---- F": 2, "FT--- F": 1, "FFT-F F": 1, "FFT-T T": 1, "FFFTF F": 1},
    "six": {"TFF--F F": 1, "F----F F": 3, "TT-F-- T": 1, "F----T T": 1},
    "nested": {"TF F": 3, "F- F": 3},
    "mask": {"FF- F": 4, "T-T T": 1, "FTF F": 1},
    "loop": {"TT- T": 3, "TFT T": 1, "TFF F": 1},
    "rec": {"TT-T T": 1, "TFTT T": 1, "F--- F": 1},
    "range": {"TT T": 3, "F- F": 3, "TF F": 3},
}
# The conditions no pair shows (unique cause), each with the hint vrcov
# gives: a vector that did not run and pairs with one that did, else the
# first pair of all.
C_UNSHOWN = {
    ("four", 4, 4, "d"): "run F-TF -> F besides the executed F-TT -> T",
    ("five", 3, 5, "c"): "run FFFF- -> F besides the executed FFT-T -> T",
    ("five", 4, 5, "d"): "run FFFTT -> T and FFFF- -> F",
    ("six", 3, 6, "c"): "run TFTTF- -> T besides the executed TFF--F -> F",
    ("six", 4, 6, "d"): "run TT-TTF -> F besides the executed TT-F-- -> T",
    ("six", 5, 6, "e"): "run TT-TTF -> F and TT-TF- -> T",
    ("nested", 1, 2, "in_range(v)"): "run TT -> T besides the executed F- -> F",
    ("nested", 2, 2, "in_range(v - 5)"): "run TT -> T besides the executed TF -> F",
    ("mask", 2, 3, "f"): "run FTT -> T besides the executed FF- -> F",
    ("mask", 3, 3, "c"): "run T-F -> F besides the executed T-T -> T",
    ("loop", 1, 3, "i > 1"): "run F-- -> F besides the executed TT- -> T",
    ("rec", 2, 4, "n % 2 == 0"): "run TFF- -> F besides the executed TT-T -> T",
    ("rec", 3, 4, "depth(n + 1, limit) > 0"): "run TFF- -> F besides the executed TFTT -> T",
    ("rec", 4, 4, "n >= 0"): "run TT-F -> F besides the executed TT-T -> T",
}
# 34 conditions in decisions of two or more, 14 not shown; of the 35
# conditions (the for's one too) 26 were seen true and false: all but
# four's d, five's d, six's c d e, nested's second, the loop's first and
# rec's third and fourth.  Masking also
# shows mask's c: T-T and FTF differ in e and f too, but (e || f) is true in
# both, so c decides the outcome both times.
C_TOTAL = "MC/DC (unique cause): 20/34 conditions shown, 58.8%; conditions seen true and false: 26/35"
C_TOTAL_MASKING = "MC/DC (masking): 21/34 conditions shown, 61.7%"

# Four threads evaluate thr 1000 times each: i even (500) gives TT- for an
# even id, else TFT for the 100 multiples of 10 and TFF; i odd gives F-T
# for its 100 multiples of 5 and F-F.  inside(5) and inside(-5) are the
# compiler's.
CXX_VECTORS = {
    "tmpl": {"TT T": 1, "F- F": 1, "TF F": 1},
    "cexpr": {"TT T": 1, "TF F": 1},
    "thr": {"TT- T": 1000, "TFT T": 200, "TFF F": 800, "F-T T": 400, "F-F F": 1600},
    "lam": {"T- T": 1, "FF F": 1},
    "uselam": {"TF F": 1},
}
# Seen true and false: 9 of the 13 conditions (the two for loops' too).
CXX_UNSHOWN = {
    ("cexpr", 1, 2, "x > 0"): "run F- -> F besides the executed TT -> T",
    ("lam", 2, 2, "v < -2"): "run FT -> T besides the executed FF -> F",
    ("uselam", 1, 2, "big(argc + 2)"): "run TT -> T and F- -> F",
    ("uselam", 2, 2, "big(-argc)"): "run TT -> T besides the executed TF -> F",
}
CXX_TOTAL = "MC/DC (unique cause): 7/11 conditions shown, 63.6%; conditions seen true and false: 9/13"

# Java (Mcdc.java), arguments 1 3 4 5 12 6 9 (bits a=1 b=2 c=4 d=8): o is
# the argument's text above 3 ("4", "5", "12", "6", "9"), else an Integer;
# thrower(5) throws out of thrown's second condition, whose evaluation then
# counts no vector; the loop starts at 7 (the arguments) and stops at 3.
JAVA_ARGS = ["1", "3", "4", "5", "12", "6", "9"]
JAVA_VECTORS = {
    "two": {"TF F": 3, "TT T": 1, "F- F": 3},
    "four": {"T--- F": 4, "FT-- F": 1, "FFT- T": 2},
    "assigned": {"TF F": 1, "TT T": 3, "F- F": 3},
    "nested": {"TF F": 4, "F- F": 1, "TT T": 2},
    "range": {"TT T": 8, "F- F": 4, "TF F": 1},
    "thrown": {"TF F": 1, "TT T": 2, "F- F": 3},
    "loop": {"TT- T": 3, "TFT T": 1, "TFF F": 1},
    "rec": {"TT-T T": 1, "TFTT T": 1, "F--- F": 1},
}
# The pattern variable's decision counts each condition's outcomes (true,
# false): o is a String 5 times, of length 2 once ("12"); d is evaluated
# for the other 6 and true for 9.
JAVA_CONDITIONS = {"pattern": [(5, 2), (1, 4), (1, 5)]}
JAVA_UNSHOWN = {
    ("four", 3, 4, "c"): "run FFFF -> F besides the executed FFT- -> T",
    ("four", 4, 4, "d"): "run FFFT -> T and FFFF -> F",
    ("loop", 1, 3, "i > 1"): "run F-- -> F besides the executed TT- -> T",
    ("rec", 2, 4, "n % 2 == 0"): "run TFF- -> F besides the executed TT-T -> T",
    ("rec", 3, 4, "depth(n + 1, limit) > 0"): "run TFF- -> F besides the executed TFTT -> T",
    ("rec", 4, 4, "n >= 0"): "run TT-F -> F besides the executed TT-T -> T",
}
# 21 conditions in the eight decisions with vectors, 6 not shown; of the 25
# (pattern's 3 and thrower's one too) all but four's c and d, the loop's
# first and rec's third and fourth were seen true and false.
JAVA_TOTAL = "MC/DC (unique cause): 15/21 conditions shown, 71.4%; conditions seen true and false: 20/25"


def vectors_by_place(data_path, source):
    """{marker: {"values outcome": count}} of the executed vectors."""
    tags = {line: tag for tag, line in kitlib.markers(source).items()}
    result = {}
    for _, _, map_path, counts in kitlib.read_data(data_path):
        m = kitlib.read_map(map_path)
        for decision in m.get("mcdc", []):
            if decision["form"] != "vectors":
                continue  # conditions_by_place's
            place = tags.get(decision["line"], "line %d" % decision["line"])
            for counter, values, outcome in decision["vectors"]:
                if counts[counter]:
                    result.setdefault(place, {})["%s %s" % (values, outcome)] = counts[counter]
    return result


def unshown_lines(text, source, name):
    """{(marker, k, n, text): hint} of vrcov's MC/DC entries."""
    tags = {line: tag for tag, line in kitlib.markers(source).items()}
    lines = text.split("\n")
    result = {}
    for i, line in enumerate(lines):
        prefix = "%s:" % name
        if " MC/DC condition " not in line or not line.startswith(prefix):
            continue
        where, rest = line[len(prefix):].split(": MC/DC condition ", 1)
        k, rest = rest.split(" of ", 1)
        n, condition = rest.split(" not shown: ", 1)
        hint = lines[i + 1].strip() if lines[i + 1].startswith("  to show it: ") else ""
        result[(tags.get(int(where), where), int(k), int(n), condition)] = hint.replace("to show it: ", "")
    return result


def vrcov(tool, data, *options):
    return subprocess.run([tool] + list(options) + [data], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)


def run(vrinst, tool, work, source, compiler, std, mode, args, vectors, unshown, total, extra=(), skip=()):
    """Problems of one build of the case; the decisions of `skip` are not
    compared."""
    where = os.path.join(work, "%s-%s-%s-%s" % (os.path.basename(source), compiler.split()[0], std, mode))
    os.makedirs(where)
    lang = "C++" if source.endswith(".cpp") else "C"
    inst = os.path.join(where, "inst")
    kitlib.instrument(vrinst, [source], inst, lang, mode)
    outputs = {}
    for variant, path in (("original", source), ("copy", os.path.join(inst, os.path.basename(source)))):
        exe = os.path.join(where, variant)
        build = subprocess.run(compiler.split() + ["-std=" + std, "-Wall", "-Wextra", "-Werror"] + list(extra) +
                               ["-o", exe, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if build.returncode != 0:
            return ["%s does not build:\n%s" % (variant, build.stdout)]
        r = subprocess.run([exe] + args, env=dict(os.environ, VRN_DATA=os.path.join(where, "vrcov.data")),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
        outputs[variant] = (r.returncode, r.stdout)
    problems = []
    if outputs["original"] != outputs["copy"]:
        problems.append("the copy printed %r, the original %r" % (outputs["copy"], outputs["original"]))
    data = os.path.join(where, "vrcov.data")
    want = vectors if mode != "flag" else {p: {v: 1 for v in vs} for p, vs in vectors.items()}
    got = vectors_by_place(data, source)
    for place in sorted((set(want) | set(got)) - set(skip)):
        if want.get(place) != got.get(place):
            problems.append("%s: expected vectors %s, counted %s" % (place, want.get(place), got.get(place)))
    if mode == "count":
        report = vrcov(tool, data)
        got = unshown_lines(report.stdout, source, source)
        if got != unshown:
            problems.append("conditions not shown: expected %s, vrcov gave %s" % (sorted(unshown.items()),
                                                                                  sorted(got.items())))
        if total not in report.stdout:
            problems.append("no '%s' in\n%s" % (total, report.stdout))
    return problems


def check_without_vectors(vrinst, tool, work):
    """A decision of 17 conditions counts each condition's outcomes instead
    of vectors: run with argc 1, the first is true once, the second false
    once, the others never evaluated."""
    where = os.path.join(work, "seventeen")
    os.makedirs(where)
    source = os.path.join(where, "many.c")
    with open(source, "w") as f:
        f.write("int main(int argc, char **argv)\n{\n    (void)argv;\n    if (argc > 0 && argc > 1 && %s)\n"
                "        return 1;\n    return 0;\n}\n" % " && ".join("argc != %d" % k for k in range(2, 17)))
    kitlib.instrument(vrinst, [source], os.path.join(where, "inst"), "C")
    exe = os.path.join(where, "many")
    subprocess.run(["gcc", "-Wall", "-Wextra", "-Werror", "-o", exe, os.path.join(where, "inst", "many.c")],
                   check=True)
    data = os.path.join(where, "vrcov.data")
    subprocess.run([exe], env=dict(os.environ, VRN_DATA=data), check=True)
    problems = []
    for _, _, map_path, counts in kitlib.read_data(data):
        decisions = kitlib.read_map(map_path)["mcdc"]
        got = [(counts[t], counts[f]) for t, f in decisions[0]["counters"]]
        if [d["form"] for d in decisions] != ["conditions"] or got != [(1, 0), (0, 1)] + [(0, 0)] * 15:
            problems.append("17 conditions: %s, counted %s" % ([d["form"] for d in decisions], got))
    report = vrcov(tool, data).stdout
    for line in ("Decisions recorded by their conditions alone (condition coverage, no MC/DC): 1",
                 "MC/DC (unique cause): 0/0 conditions shown, -; conditions seen true and false: 0/17"):
        if line not in report:
            problems.append("17 conditions: no '%s' in\n%s" % (line, report))
    return problems


def conditions_by_place(data_path, source):
    """{marker: [(true, false) per condition]} of the decisions recorded by
    their conditions."""
    tags = {line: tag for tag, line in kitlib.markers(source).items()}
    result = {}
    for _, _, map_path, counts in kitlib.read_data(data_path):
        for decision in kitlib.read_map(map_path).get("mcdc", []):
            if decision["form"] == "conditions":
                place = tags.get(decision["line"], "line %d" % decision["line"])
                result[place] = [(counts[t], counts[f]) for t, f in decision["counters"]]
    return result


def run_java(vrinst, tool, work, mode):
    """Problems of the Java case in one probe mode: javac -Xlint:all -Werror,
    the same output, the vectors and each condition's outcomes by hand."""
    source = os.path.join(CASE_DIR, "Mcdc.java")
    where = os.path.join(work, "java-" + mode)
    inst = os.path.join(where, "inst")
    kitlib.instrument(vrinst, [source], inst, "Java", mode)
    outputs = {}
    for variant, path in (("original", source), ("copy", os.path.join(inst, "Mcdc.java"))):
        classes = os.path.join(where, variant)
        build = subprocess.run(["javac", "-Xlint:all", "-Werror", "-d", classes, path], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
        if build.returncode != 0:
            return ["%s does not build:\n%s" % (variant, build.stdout)]
        r = subprocess.run(["java", "-cp", classes, "Mcdc"] + JAVA_ARGS,
                           env=dict(os.environ, VRN_DATA=os.path.join(where, "vrcov.data")),
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
        outputs[variant] = (r.returncode, r.stdout)
    problems = []
    if outputs["original"] != outputs["copy"]:
        problems.append("the copy printed %r, the original %r" % (outputs["copy"], outputs["original"]))
    data = os.path.join(where, "vrcov.data")
    flag = mode == "flag"
    want = JAVA_VECTORS if not flag else {p: {v: 1 for v in vs} for p, vs in JAVA_VECTORS.items()}
    got = vectors_by_place(data, source)
    if got != want:
        problems.append("expected vectors %s, counted %s" % (sorted(want.items()), sorted(got.items())))
    # Flag mode counts no pattern variable's condition (a move needs a count).
    want = JAVA_CONDITIONS if not flag else {}
    got = conditions_by_place(data, source)
    if got != want:
        problems.append("expected condition outcomes %s, counted %s" % (want, got))
    if mode == "count":
        report = vrcov(tool, data)
        got = unshown_lines(report.stdout, source, source)
        if got != JAVA_UNSHOWN:
            problems.append("conditions not shown: expected %s, vrcov gave %s" % (sorted(JAVA_UNSHOWN.items()),
                                                                                  sorted(got.items())))
        if JAVA_TOTAL not in report.stdout:
            problems.append("no '%s' in\n%s" % (JAVA_TOTAL, report.stdout))
    return problems


def check_java_release(vrinst, work):
    """Below Java 14 (VRN_JAVA_RELEASE) there are no switch expressions: a
    decision counts each condition's outcomes, and the copy builds with
    javac --release 11."""
    where = os.path.join(work, "java-release")
    os.makedirs(where)
    source = os.path.join(where, "Old.java")
    with open(source, "w") as f:
        f.write("public class Old {\n"
                "    public static void main(String[] args) {\n"
                "        int n = args.length, w;\n"
                "        if (n > 1 && (w = n * 2) > 2 || n == 0) /*@old*/\n"
                "            System.out.println(n);\n"
                "    }\n"
                "}\n")
    inst = os.path.join(where, "inst")
    saved = os.environ.get("VRN_JAVA_RELEASE")
    os.environ["VRN_JAVA_RELEASE"] = "11"
    try:
        kitlib.instrument(vrinst, [source], inst, "Java")
    finally:
        if saved is None:
            del os.environ["VRN_JAVA_RELEASE"]
        else:
            os.environ["VRN_JAVA_RELEASE"] = saved
    build = subprocess.run(["javac", "--release", "11", "-Xlint:all", "-Werror", "-d", where,
                            os.path.join(inst, "Old.java")], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True)
    if build.returncode != 0:
        return ["VRN_JAVA_RELEASE=11: the copy does not build with --release 11:\n" + build.stdout]
    data = os.path.join(where, "vrcov.data")
    subprocess.run(["java", "-cp", where, "Old", "x", "y"], env=dict(os.environ, VRN_DATA=data), check=True,
                   stdout=subprocess.DEVNULL)
    # Two arguments: n > 1 true, (w = 4) > 2 true; n == 0 not evaluated.
    got = conditions_by_place(data, source)
    if got != {"old": [(1, 0), (1, 0), (0, 0)]}:
        return ["VRN_JAVA_RELEASE=11: condition outcomes %s" % got]
    return []


def check_vrcov_options(vrinst, tool, work):
    """--mcdc masking, --fail-under-mcdc and a copy made with VRN_MCDC=off."""
    problems = []
    source = os.path.join(CASE_DIR, "mcdc.c")
    where = os.path.join(work, "options")
    os.makedirs(where)
    kitlib.instrument(vrinst, [source], os.path.join(where, "inst"), "C")
    exe = os.path.join(where, "copy")
    subprocess.run(["gcc", "-o", exe, os.path.join(where, "inst", "mcdc.c")], check=True)
    data = os.path.join(where, "vrcov.data")
    subprocess.run([exe] + C_ARGS, env=dict(os.environ, VRN_DATA=data), check=True, stdout=subprocess.DEVNULL)
    masking = vrcov(tool, data, "--mcdc", "masking")
    if C_TOTAL_MASKING not in masking.stdout:
        problems.append("--mcdc masking: no '%s' in\n%s" % (C_TOTAL_MASKING, masking.stdout))
    shown = unshown_lines(masking.stdout, source, source)
    if [key for key in shown if key[0] == "mask"] != [("mask", 2, 3, "f")]:
        problems.append("--mcdc masking: mask's conditions not shown: %s" % sorted(shown))
    for threshold, status in (("58.8", 0), ("58.9", 2)):
        r = vrcov(tool, data, "--quiet", "--fail-under-mcdc", threshold)
        if r.returncode != status or (status and "is below --fail-under-mcdc 58.9%" not in r.stdout):
            problems.append("--fail-under-mcdc %s: status %d, %r" % (threshold, r.returncode, r.stdout))
    problems += check_html(tool, data, where)
    problems += check_without_vectors(vrinst, tool, where)
    r = vrcov(tool, data, "--mcdc", "both")
    if r.returncode != 3 or "--mcdc needs unique-cause or masking, not 'both'" not in r.stdout:
        problems.append("--mcdc both: status %d, %r" % (r.returncode, r.stdout))
    # Off: the copy and the map know nothing of conditions.
    off = os.path.join(where, "off")
    env = dict(os.environ, VRN_MCDC="off")
    subprocess.run([vrinst, "-batch", "-lang", "C", "-suffix", '""', "-o", off, source], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(off, "mcdc.c")) as f:
        copy = f.read()
    m = kitlib.read_map(os.path.join(off, "mcdc.c.vrnmap"))
    if "vrn_mcdc_probes_1" in copy or "vrn_m_1" in copy or m.get("mcdc"):
        problems.append("VRN_MCDC=off: the copy or the map still records conditions")
    bad = subprocess.run([vrinst, "-batch", "-lang", "C", "-o", os.path.join(where, "bad"), source],
                         env=dict(os.environ, VRN_MCDC="yes"), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True)
    if 'VRN_MCDC is "yes": it must be on or off' not in bad.stdout:
        problems.append("VRN_MCDC=yes is not refused: %s" % bad.stdout)
    return problems


# mask's section as headless chromium lays the page out, read as text: its
# vectors in the order of their counters (T-T, T-F, FTT, FTF, FF-), those
# that ran, and each condition's pair or the vector that would show it.
MASK_SECTION = [
    "Line 46: MC/DC 1 of 3 conditions shown (unique cause)",
    "Vector C1 e C2 f C3 c Outcome Evaluations",
    "1 T - T T ran", "2 T - F F not run", "3 F T T T not run", "4 F T F F ran", "5 F F - F ran",
    "C1 e: shown by vectors 1 and 5",
    "C2 f: not shown; vector 3 (FTT -> T) would show it with vector 5",
    "C3 c: not shown; vector 2 (T-F -> F) would show it with vector 1",
]


def check_html(tool, data, where):
    """The HTML page of mcdc.c shows mask's conditions, vectors and pairs
    without a script (skipped without chromium)."""
    chromium = shutil.which("chromium")
    if chromium is None:
        print("skipped: the HTML check needs chromium")
        return []
    out = os.path.join(where, "html")
    r = vrcov(tool, data, "--quiet", "--html", out)
    if r.returncode != 0:
        return ["--html: %s" % r.stdout]
    page = [name for name in os.listdir(out) if name.endswith("mcdc.c.html")]
    dump = subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                           "--user-data-dir=" + os.path.join(where, "profile"),
                           "--dump-dom", "file://" + os.path.join(out, page[0])],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120)
    if dump.returncode != 0:
        return ["chromium: %s" % dump.stderr]
    # Inline elements join their text; the others part it.
    text = re.sub(r"</?(?:a|code|span)\b[^>]*>", "", dump.stdout)
    text = re.sub(r"\s+", " ", html.unescape(re.sub(r"<[^>]+>", " ", text)))
    start = text.find(MASK_SECTION[0])
    section = text[start:start + 600] if start >= 0 else ""
    missing = [line for line in MASK_SECTION if line not in section]
    problems = ["the HTML page lacks '%s' in mask's section: %r" % (line, section) for line in missing]
    if "MC/DC 1/3" not in text:
        problems.append("the HTML page marks no 'MC/DC 1/3' on mask's line")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--vrcov", required=True)
    args = parser.parse_args()
    c_source = os.path.join(CASE_DIR, "mcdc.c")
    cxx_source = os.path.join(CASE_DIR, "mcdc.cpp")
    jobs = []
    for compiler in ("gcc", "clang"):
        for std in ("c89", "gnu99", "c17"):
            jobs.append((c_source, compiler, std, "count", C_ARGS, C_VECTORS, C_UNSHOWN, C_TOTAL, (), ()))
    jobs.append((c_source, "gcc", "c11", "flag", C_ARGS, C_VECTORS, C_UNSHOWN, C_TOTAL, (), ()))
    # Threads: atomic counts lose none.  Count mode's plain increments may
    # lose some (never all: thr's vectors still ran), so its counts of thr
    # are not compared.
    for compiler in ("g++", "clang++"):
        for std in ("c++14", "c++17", "c++20"):
            jobs.append((cxx_source, compiler, std, "atomic", [], CXX_VECTORS, CXX_UNSHOWN, CXX_TOTAL,
                         ("-pthread",), ()))
    jobs.append((cxx_source, "g++", "c++17", "count", [], CXX_VECTORS, CXX_UNSHOWN, CXX_TOTAL, ("-pthread",),
                 ("thr",)))
    java = shutil.which("javac") is not None
    if java:
        jobs += [("java", mode) for mode in ("count", "atomic", "flag")]
    with tempfile.TemporaryDirectory(prefix="vrinst-mcdc-") as work:
        def one(job):
            if job[0] == "java":
                return run_java(args.binary, args.vrcov, work, job[1])
            return run(args.binary, args.vrcov, work, *job)
        passed, failed = kitlib.run_builds(jobs, one, lambda j: "Mcdc.java %s" % j[1] if j[0] == "java" else
                                           "%s %s -std=%s %s" % (os.path.basename(j[0]), j[1], j[2], j[3]))
        problems = check_vrcov_options(args.binary, args.vrcov, work)
        if java:
            problems += check_java_release(args.binary, work)
        for p in problems:
            print("FAIL " + p)
        print("%d passed, %d failed" % (passed + (not problems), failed + bool(problems)))
        return 1 if failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
