"""Helpers of the coverage-kit tests: instrument with the default kit, build,
run, and read the maps and data files (the formats of docs/coverage-files.md)."""
import concurrent.futures
import os
import re
import subprocess

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UTIL = os.path.join(REPO, "util")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"\\": "\\", "t": "\t", "n": "\n", "r": "\r"}[m.group(1)], text)


def read_map(path):
    """The map as a dict: header fields, 'functions' and 'probes' lists."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    assert lines[0] == "vrcov-map\t2", path
    m = {"functions": [], "probes": [], "lines": []}
    for line in lines[1:]:
        if not line:
            continue
        fields = line.split("\t")
        if fields[0] == "function":
            m["functions"].append((int(fields[1]), int(fields[2]), unescape(fields[3])))
        elif fields[0] == "probe":
            c, fn, d, ln = (int(x) for x in fields[1:5])
            m["probes"].append({"counter": c, "function": fn, "decision": d, "line": ln,
                                "kind": fields[5], "text": unescape(fields[6])})
        elif fields[0] in ("parts", "line", "bind"):
            m["lines"].append(fields)
        elif fields[0] == "clause":
            c, ln, first, end = (int(x) for x in fields[1:5])
            m.setdefault("clauses", []).append({"counter": c, "line": ln, "first": first, "end": end})
        elif fields[0] == "mcdc":
            m.setdefault("mcdc", []).append({"decision": int(fields[1]), "line": int(fields[2]),
                                             "structure": fields[3], "form": fields[4],
                                             "conditions": [unescape(t) for t in fields[5:]],
                                             "vectors": [], "counters": []})
        elif fields[0] == "vector":
            m["mcdc"][-1]["vectors"].append((int(fields[1]), fields[3], fields[4]))
        elif fields[0] == "condition":
            m["mcdc"][-1]["counters"].append((int(fields[3]), int(fields[4])))
        elif fields[0] == "end":
            announced = tuple(int(x) for x in fields[1:]) + (0,) * (5 - len(fields))
            records = sum(1 + len(d["vectors"]) + len(d["counters"]) for d in m.get("mcdc", []))
            assert announced == (len(m["functions"]), len(m["probes"]), len(m.get("clauses", [])), records), path
            m["complete"] = True
        else:
            m[fields[0]] = unescape(fields[1])
    assert m.get("complete"), path
    return m


def lcov_counts(path, name_of=os.path.basename):
    """{(base name, line): count} of the DA records of an LCOV file (name_of
    makes the name of an SF path)."""
    counts, name = {}, None
    with open(path) as f:
        for text in f:
            if text.startswith("SF:"):
                name = name_of(text[3:].strip())
            elif text.startswith("DA:"):
                line, count = text[3:].split(",")
                counts[(name, int(line))] = int(count)
    return counts


def read_data(path):
    """The records of a data file: a list of (identity, mode, map path, counts);
    raises ValueError when the file is not a valid data file."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines[0] != "vrcov-data\t1" or lines[-1] != "":
        raise ValueError("bad header or unterminated file")
    records, i = [], 1
    while i < len(lines) - 1:
        head = lines[i].split("\t")
        if head[0] != "record" or len(head) != 5:
            raise ValueError("bad record line %r" % lines[i])
        counts = []
        i += 1
        while not lines[i].startswith("end\t"):
            counts += [int(x) for x in lines[i].split(" ")]
            i += 1
        check = sum((k + 1) * c for k, c in enumerate(counts)) % 2 ** 64
        if len(counts) != int(head[3]) or check != int(lines[i][4:]):
            raise ValueError("record %s: bad count or check" % head[1])
        records.append((head[1], head[2], unescape(head[4]), counts))
        i += 1
    return records


def instrument(vrinst, files, out_dir, lang, mode="count", extra=(), util=UTIL):
    env = dict(os.environ, VRN_UTIL=util, VRN_MODE=mode)
    env.pop("VRN_MAP_DIR", None)
    run = subprocess.run([vrinst, "-batch", "-lang", lang, "-suffix", '""', "-o", out_dir] + list(extra) + list(files),
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0 or run.stderr or "ERROR[" in run.stdout:
        raise AssertionError("vrinst failed: %d\n%s%s" % (run.returncode, run.stdout, run.stderr))


def markers(path):
    """Tags written as /*@tag*/ in a source, by line number."""
    tags = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            for tag in re.findall(r"/\*@(\w+)\*/", line):
                tags[tag] = number
    return tags


def counts_by_place(data_path, sources):
    """Joins the data file with its maps: {(file name, place, kind): [counts]},
    where place is the marker tag of the probe's line, or 'fn NAME' for an
    entry; uncountable probes give the count None."""
    result = {}
    for identity, mode, map_path, counts in read_data(data_path):
        m = read_map(map_path)
        assert m["identity"] == identity, map_path
        name = os.path.basename(m["source"])
        tags = {line: tag for tag, line in markers(sources[name]).items()}
        for p in m["probes"]:
            if p["kind"] == "entry":
                place = "fn " + m["functions"][p["function"]][2]
            else:
                place = tags.get(p["line"], "line %d" % p["line"])
            count = None if p["counter"] < 0 else counts[p["counter"]]
            result.setdefault((name, place, p["kind"]), []).append(count)
    return result


def reasons_by_place(data_path, sources):
    """{(file name, place, kind): [texts]} of the probes of a data file's
    maps that are not counted (the text says why)."""
    result = {}
    for _, _, map_path, _ in read_data(data_path):
        m = read_map(map_path)
        name = os.path.basename(m["source"])
        tags = {line: tag for tag, line in markers(sources[name]).items()}
        for p in m["probes"]:
            if p["counter"] < 0:
                place = tags.get(p["line"], "line %d" % p["line"])
                result.setdefault((name, place, p["kind"]), []).append(p["text"])
    return result


def compare(got, expected):
    """Problems: every expected place must have its counts; every other
    countable probe must be 0."""
    problems = []
    for key, want in sorted(expected.items()):
        want = want if isinstance(want, list) else [want]
        if got.get(key) != want:
            problems.append("%s: expected %s, counted %s" % (" ".join(key), want, got.get(key)))
    for key, have in sorted(got.items()):
        if key not in expected and any(have):
            problems.append("%s: expected 0, counted %s" % (" ".join(key), have))
    return problems


def read_lcov(path, name_of=os.path.basename):
    """{(source base name, 'FNDA', function): count} and
    {(source base name, 'BRDA', line): sorted counts} of an LCOV tracefile
    (name_of makes the name of an SF path)."""
    result, source = {}, None
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("SF:"):
                source = name_of(line[3:])
            elif line.startswith("FNDA:"):
                count, name = line[5:].split(",", 1)
                result[(source, "FNDA", name)] = int(count)
            elif line.startswith("BRDA:"):
                number, _, _, taken = line[5:].split(",")
                result.setdefault((source, "BRDA", int(number)), []).append(0 if taken == "-" else int(taken))
    return {k: sorted(v) if isinstance(v, list) else v for k, v in result.items()}


def lcov_view(data_path):
    """What an LCOV file of the data file must hold: the entry count of every
    function, and per line the counts of the decision outcomes there; what
    stands in a clause that was not compiled (its counter is 0) is left out,
    and so is a function whose entry has no counter."""
    result = {}
    for _, _, map_path, counts in read_data(data_path):
        m = read_map(map_path)
        name = os.path.basename(m["source"])
        uncompiled = {c for k in m.get("clauses", []) if counts[k["counter"]] == 0 for c in range(k["first"], k["end"])}
        for p in m["probes"]:
            if p["counter"] < 0 or p["counter"] in uncompiled:
                continue
            count = counts[p["counter"]]
            if p["kind"] == "entry":
                key = (name, "FNDA", m["functions"][p["function"]][2])
                result[key] = result.get(key, 0) + count
            elif p["kind"] != "return":
                result.setdefault((name, "BRDA", p["line"]), []).append(count)
    return {k: sorted(v) if isinstance(v, list) else v for k, v in result.items()}


def run_builds(jobs, run, label):
    """Runs `run(job)` for every job, eight at a time, and prints "ok" or
    "FAIL" with `label(job)` and the problems `run` returned (a list; None
    skips the job).  Returns (passed, failed)."""
    passed = failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
        for job, problems in zip(jobs, pool.map(run, jobs)):
            if problems is None:
                continue
            if problems:
                failed += 1
                print("FAIL " + label(job))
                for p in problems:
                    print("  " + p.replace("\n", "\n  "))
            else:
                passed += 1
                print("ok   " + label(job))
    return passed, failed
