#!/usr/bin/env python3
"""The data path of the instrumented programs: whatever the environment and
the files hold, the C runtime and the Java writer destroy nothing, leak
nothing and never hang, and they judge a data file as vrcov does.

  - every case of data_files.table (valid and invalid data files) is read
    by vrcov and written to by the C and the Java program: a valid file gets
    the run's counts added (a count stops at 2^64 - 1) and keeps its other
    records byte for byte and its permissions; an invalid one is set aside
    as a copy with its permissions, and vrcov names what is wrong;
  - VRN_DATA (or its lock) naming a device, a FIFO, a directory, a socket
    or a symbolic link is refused with one message, the program's own exit
    status stays, and nothing outside the intended files changes (checksums
    of a victim tree, the device node's type and numbers);
  - symbolic links planted under the names of a writer's temporary and
    set-aside files are not followed;
  - as a throwaway unprivileged user (made and removed by the test; skipped
    where that is impossible): a data file linked to root's private file, or
    root's file that is no data file, is left alone and never copied; a
    set-user-ID program writes nothing, wherever VRN_DATA points, unless it
    was built with VRN_SETID_DATA, and then only there;
  - a thread that saves its counts while main exits, or is cancelled, leaves
    no temporary file and loses no count; C and Java writers at once lose no
    count.

    python3 tests/robustness/data_path.py --binary build/bin/vrinst --vrcov build/bin/vrcov
"""
import argparse
import concurrent.futures
import glob
import hashlib
import os
import re
import shutil
import socket
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "kit"))
import kitlib  # noqa: E402

C_PROGRAM = """\
int main(int c, char **v) {
  (void)v;
  if (c > 1)
    return 1;
  return 0;
}
"""
# Run without arguments: main entered, the if false, the second return.
C_HITS = {("entry", 1), ("if-false", 3), ("return", 5)}

JAVA_PROGRAM = """\
public class P {
    public static void main(String[] a) {
        if (a.length > 0)
            System.exit(1);
    }
}
"""
JAVA_HITS = {("entry", 2), ("if-false", 3)}

THREADS_PROGRAM = """\
#include <pthread.h>
void vrn_write_counts(void);
static int started;
static void *saver(void *arg) {
  (void)arg;
  __atomic_store_n(&started, 1, __ATOMIC_SEQ_CST);
  for (;;) {
    vrn_write_counts();
    pthread_testcancel();
  }
  return arg;
}
int main(int argc, char **argv) {
  pthread_t t;
  (void)argv;
  if (pthread_create(&t, 0, saver, 0) != 0)
    return 2;
  while (!__atomic_load_n(&started, __ATOMIC_SEQ_CST)) {
  }
  if (argc > 1) {
    pthread_cancel(t);
    pthread_join(t, 0);
  }
  return 0;
}
"""
MAX = 2 ** 64 - 1
GUARD = 120  # seconds: a hung writer fails the case instead of the whole run


class Failure(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failure(text)


class Programs:
    """The C and Java programs instrumented with the kit, with their maps."""

    def __init__(self, vrinst, work):
        self.work = work
        src = os.path.join(work, "src")
        os.makedirs(src)
        for name, text in (("p.c", C_PROGRAM), ("P.java", JAVA_PROGRAM), ("threads.c", THREADS_PROGRAM)):
            with open(os.path.join(src, name), "w") as f:
                f.write(text)
        self.inst = inst = os.path.join(work, "inst")
        kitlib.instrument(vrinst, [os.path.join(src, "p.c"), os.path.join(src, "threads.c")], inst, "C")
        kitlib.instrument(vrinst, [os.path.join(src, "P.java")], inst, "Java")
        self.c = os.path.join(work, "p")
        self.threads = os.path.join(work, "threads")
        for exe, name, extra in ((self.c, "p.c", []), (self.threads, "threads.c", ["-pthread"])):
            subprocess.run(["gcc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic", "-O1", "-o", exe,
                            os.path.join(inst, name)] + extra, check=True)
        self.classes = os.path.join(work, "classes")
        subprocess.run(["javac", "-d", self.classes, os.path.join(inst, "P.java")], check=True)
        self.cmap = os.path.join(inst, "p.c.vrnmap")
        self.jmap = os.path.join(inst, "P.java.vrnmap")
        self.tmap = os.path.join(inst, "threads.c.vrnmap")
        # A copy of the Java map whose name is no UTF-8.
        self.emap = os.path.join(work, "").encode() + b"m\xe9.vrnmap"
        shutil.copyfile(self.jmap, self.emap)
        self.cid = kitlib.read_map(self.cmap)["identity"]
        self.jid = kitlib.read_map(self.jmap)["identity"]
        self.c_hits = hits(self.cmap, C_HITS)
        self.j_hits = hits(self.jmap, JAVA_HITS)

    def command(self, kind, *args):
        if kind == "C":
            return [self.c] + list(args)
        return ["java", "-cp", self.classes, "P"] + list(args)


def hits(map_path, kinds_lines):
    m = kitlib.read_map(map_path)
    counts = [0] * len(m["probes"])
    for p in m["probes"]:
        if (p["kind"], p["line"]) in kinds_lines:
            counts[p["counter"]] = 1
    check(sum(counts) == len(kinds_lines), "%s: not every expected probe is in the map" % map_path)
    return counts


def read_records(data):
    """[(identity, mode, map path bytes, counts)] of a data file read as bytes."""
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    check(lines and lines[0] == b"vrcov-data\t1", "no data file: %r" % data[:80])
    records, i = [], 1
    while i < len(lines):
        head = lines[i].split(b"\t")
        counts = []
        i += 1
        while not lines[i].startswith(b"end\t"):
            counts += [int(x) for x in lines[i].split(b" ")]
            i += 1
        records.append((head[1].decode(), head[2].decode(), head[4], counts))
        i += 1
    return records


def merged(records, identity, map_path, own):
    """The records after a run that counted own: added to its record, or appended."""
    out, done = [], False
    for rid, mode, mp, counts in records:
        if not done and rid == identity and mode == "count" and len(counts) == len(own):
            counts = [min(a + b, MAX) for a, b in zip(counts, own)]
            done = True
        out.append((rid, mode, mp, counts))
    if not done:
        out.append((identity, "count", map_path, own))
    return out


def load_table(programs):
    """The cases of data_files.table: (name, valid, vrcov's message, bytes)."""
    subst = {b"@CID@": programs.cid.encode(), b"@CMAP@": programs.cmap.encode(), b"@JID@": programs.jid.encode(),
             b"@JMAP@": programs.jmap.encode(), b"@EMAP@": programs.emap}
    cases = []
    with open(os.path.join(HERE, "data_files.table"), encoding="ascii") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, verdict, message, text = line.split("\t")
            data = re.sub(rb"\\(x[0-9a-fA-F]{2}|.)", lambda m: {b"n": b"\n", b"t": b"\t", b"r": b"\r", b"\\": b"\\"}.get(
                m.group(1)) or bytes([int(m.group(1)[1:], 16)]), text.encode())
            for key, value in subst.items():
                data = data.replace(key, value)
            cases.append((name, verdict == "valid", message, data))
    return cases


def run(command, env, user=None, timeout=GUARD):
    if user is not None:
        command = ["setpriv", "--reuid=%d" % user[0], "--regid=%d" % user[1], "--clear-groups"] + command
    try:
        return subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end within %d s" % (command[0], timeout))


def env_with(data):
    env = dict(os.environ)
    env.pop("VRN_DATA", None)
    if data is not None:
        env["VRN_DATA"] = data
    return env


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data, mode=0o640):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def check_table_case(programs, vrcov, work, index, case):
    name, valid, message, data = case
    where = os.path.join(work, "table%d" % index)
    os.makedirs(where)
    problems = []
    # vrcov
    path = os.path.join(where, "v.data")
    write(path, data)
    got = run([vrcov, "-q", "--root", programs.work, "--maps", programs.inst, path], env_with(None))
    err = got.stderr.decode("utf-8", "replace")
    if valid and (got.returncode != 0 or err):
        problems.append("vrcov refuses it: %s" % err.strip())
    elif not valid and (got.returncode == 0 or message not in err):
        problems.append("vrcov: status %d, %r (expected %r)" % (got.returncode, err.strip(), message))
    # Each writer.
    for kind, identity, map_path, own in (("C", programs.cid, programs.cmap, programs.c_hits),
                                          ("Java", programs.jid, programs.jmap, programs.j_hits)):
        d = os.path.join(where, kind)
        os.makedirs(d)
        path = os.path.join(d, "d.data")
        write(path, data)
        try:
            got = run(programs.command(kind), env_with(path))
            err = got.stderr.decode("utf-8", "replace")
            check(got.returncode == 0, "status %d: %s" % (got.returncode, err))
            after = read(path)
            aside = glob.glob(path + ".corrupt.*")
            if valid:
                check(not aside and not err, "set aside: %s %s" % (aside, err.strip()))
                check(read_records(after) == merged(read_records(data), identity, map_path.encode(), own),
                      "the data file holds %r" % after)
                check(stat.S_IMODE(os.stat(path).st_mode) == 0o640, "the data file's permissions changed")
            else:
                check(len(aside) == 1 and err.count("\n") == 1 and "is not a coverage data file; set aside as " +
                      aside[0] in err, "set aside %s, said %r" % (aside, err))
                check(read(aside[0]) == data, "the file set aside is not the one that was there")
                check(stat.S_IMODE(os.stat(aside[0]).st_mode) == 0o640, "the copy set aside is not as private")
                check(read_records(after) == [(identity, "count", map_path.encode(), own)],
                      "after it: %r" % after)
            left = sorted(set(os.listdir(d)) - {"d.data", "d.data.lock"} - {os.path.basename(a) for a in aside})
            check(not left, "left behind: %s" % left)
            check(run([vrcov, "-q", "--root", programs.work, "--maps", programs.inst, path], env_with(None)).returncode == 0,
                  "vrcov refuses what it wrote")
        except Failure as e:
            problems.append("%s writer: %s" % (kind, e))
    return ["%s: %s" % (name, p) for p in problems]


def check_table(programs, vrcov, work):
    cases = load_table(programs)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = pool.map(lambda ic: check_table_case(programs, vrcov, work, ic[0], ic[1]), enumerate(cases))
        return [p for r in results for p in r]


def snapshot(root):
    """Every file under root: its type, mode, owner, device numbers and content's digest."""
    result = {}
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(top, name)
            st = os.lstat(path)
            digest = None
            if stat.S_ISREG(st.st_mode):
                digest = hashlib.sha256(read(path)).hexdigest()
            elif stat.S_ISLNK(st.st_mode):
                digest = os.readlink(path)
            result[os.path.relpath(path, root)] = (stat.S_IFMT(st.st_mode), stat.S_IMODE(st.st_mode), st.st_uid,
                                                   st.st_rdev, digest)
    return result


def make_victims(root):
    os.makedirs(os.path.join(root, "victim"))
    write(os.path.join(root, "victim", "secret"), b"root's secret\n", 0o600)
    write(os.path.join(root, "victim", "passwd"), b"root:x:0:0::/root:/bin/sh\n", 0o644)


# name, how the case is set up in its directory (gives VRN_DATA), what the
# message says after "counts not written to <VRN_DATA> (VRN_DATA): ".
def device(d):
    path = os.path.join(d, "null")
    os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    return path


def fifo(d, name="d.data"):
    os.mkfifo(os.path.join(d, name))
    return os.path.join(d, "d.data")


def directory(d):
    os.mkdir(os.path.join(d, "d.data"))
    return os.path.join(d, "d.data")


def unix_socket(d):
    s = socket.socket(socket.AF_UNIX)
    s.bind(os.path.join(d, "d.data"))
    s.close()
    return os.path.join(d, "d.data")


def link(d, name="d.data"):
    os.symlink(os.path.join(d, "..", "victim", "passwd"), os.path.join(d, name))
    return os.path.join(d, "d.data")


ENVIRONMENTS = [
    ("a character device", device, "it is a character device, not a regular file"),
    ("a FIFO", fifo, "it is a FIFO, not a regular file"),
    ("a directory", directory, "it is a directory, not a regular file"),
    ("a socket", unix_socket, "it is a socket, not a regular file"),
    ("a symbolic link", link, "it is a symbolic link, which is not followed"),
    ("a lock that is a FIFO", lambda d: fifo(d, "d.data.lock"), "{d}/d.data.lock: it is a FIFO, not a regular file"),
    ("a lock that is a symbolic link", lambda d: link(d, "d.data.lock"),
     "{d}/d.data.lock: it is a symbolic link, which is not followed"),
    # Once, with the reason in words, not an exception's name.
    ("a directory that does not exist", lambda d: os.path.join(d, "gone", "d.data"),
     {"C": "cannot open {d}/gone/d.data.lock: No such file or directory",
      "Java": "{d}/gone/d.data.lock: No such file or directory"}),
]


def check_environments(programs, work):
    problems = []
    root = os.path.join(work, "env")
    make_victims(root)
    for index, (name, setup, message) in enumerate(ENVIRONMENTS):
        for kind in ("C", "Java"):
            d = os.path.join(root, "case%d%s" % (index, kind))
            os.makedirs(d)
            try:
                data = setup(d)
            except PermissionError as e:
                print("skip %s: %s" % (name, e))
                break
            before = snapshot(root)
            try:
                got = run(programs.command(kind, "x"), env_with(data))
                err = got.stderr.decode()
                said = message[kind] if isinstance(message, dict) else message
                want = "vrinst coverage: counts not written to %s (VRN_DATA): %s\n" % (data, said.format(d=d))
                check(got.returncode == 1, "status %d, not the program's own 1" % got.returncode)
                check(err.endswith(want) and err.count("vrinst coverage") == 1, "said %r, not %r" % (err, want))
                check(snapshot(root) == before, "files changed: %s" % sorted(
                    set(snapshot(root).items()) ^ set(before.items())))
            except Failure as e:
                problems.append("%s (%s): %s" % (name, kind, e))
    return problems


def check_planted_links(programs, work):
    """Links named as the next writer's temporary and set-aside files."""
    problems = []
    root = os.path.join(work, "planted")
    make_victims(root)
    for kind in ("C", "Java"):
        d = os.path.join(root, kind)
        os.makedirs(d)
        data = os.path.join(d, "d.data")
        write(data, b"not a data file\n", 0o600)
        victim = os.path.join(root, "victim", "secret")
        before = snapshot(os.path.join(root, "victim"))
        pid = os.fork()
        if pid == 0:  # the program runs as this pid: its names are the old ones
            try:
                for name in ("d.data.tmp.%d", "d.data.corrupt.%d"):
                    os.symlink(victim, os.path.join(d, name % os.getpid()))
                os.environ["VRN_DATA"] = data
                os.dup2(os.open(os.path.join(root, kind + ".err"), os.O_WRONLY | os.O_CREAT, 0o600), 2)
                os.execvp(programs.command(kind)[0], programs.command(kind))
            finally:
                os._exit(127)
        _, status = os.waitpid(pid, 0)
        try:
            check(os.waitstatus_to_exitcode(status) == 0, "status %d" % os.waitstatus_to_exitcode(status))
            check(snapshot(os.path.join(root, "victim")) == before, "the victim changed")
            check(read_records(read(data)) != [], "no counts written")
            aside = [n for n in glob.glob(data + ".corrupt.*") if not os.path.islink(n)]
            check(len(aside) == 1 and read(aside[0]) == b"not a data file\n", "set aside: %s" % aside)
            check(stat.S_IMODE(os.stat(aside[0]).st_mode) == 0o600, "the copy set aside is readable by others")
            check("is not a coverage data file; set aside as " + aside[0] in read(os.path.join(root, kind + ".err")).decode(),
                  "no message of the copy set aside")
        except Failure as e:
            problems.append("%s writer: %s" % (kind, e))
    return problems


class ThrowawayUser:
    """A user made for the test and removed after it, or None where that is impossible."""

    def __init__(self):
        self.name = "vrntest%d" % os.getpid()
        made = subprocess.run(["useradd", "--no-create-home", "--shell", "/bin/false", self.name],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if made.returncode != 0:
            raise OSError(made.stdout.strip())
        import pwd
        entry = pwd.getpwnam(self.name)
        self.ids = (entry.pw_uid, entry.pw_gid)

    def remove(self):
        subprocess.run(["userdel", self.name], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def check_unprivileged(programs, work, user):
    problems = []
    root = os.path.join(work, "shared")
    make_victims(root)
    secret = os.path.join(root, "victim", "secret")
    for p in (work, root):
        os.chmod(p, 0o755)
    os.chmod(programs.classes, 0o755)
    shared = os.path.join(root, "tmp")
    os.makedirs(shared)
    os.chmod(shared, 0o1777)  # a shared directory, as /tmp

    def planted_link(d):
        os.symlink(secret, os.path.join(d, "d.data"))
        return "it is a symbolic link, which is not followed"

    def hard_link(d):
        os.link(secret, os.path.join(d, "d.data"))
        return "%s: Permission denied" % os.path.join(d, "d.data")

    def roots_file(d):
        write(os.path.join(d, "d.data"), b"root's notes\n", 0o644)
        return "it is not a coverage data file, and not one this user wrote: it is left as it is"

    for name, setup in (("a link to root's private file", planted_link),
                        ("a hard link to root's private file", hard_link),
                        ("root's file that is no data file", roots_file)):
        for kind in ("C", "Java"):
            d = os.path.join(shared, "%s-%s" % (setup.__name__, kind))
            os.makedirs(d)
            os.chmod(d, 0o1777)
            message = setup(d)
            before = {k: v for k, v in snapshot(root).items() if not k.endswith(".lock")}
            try:
                got = run(programs.command(kind, "x"), env_with(os.path.join(d, "d.data")), user=user.ids)
                err = got.stderr.decode()
                check(got.returncode == 1, "status %d: %s" % (got.returncode, err))
                check(err.count("vrinst coverage") == 1 and err.rstrip("\n").endswith(message),
                      "said %r, not ...%r" % (err, message))
                after = {k: v for k, v in snapshot(root).items() if not k.endswith(".lock")}
                check(after == before, "files changed: %s" % sorted(set(after.items()) ^ set(before.items())))
            except Failure as e:
                problems.append("%s (%s, unprivileged): %s" % (name, kind, e))
    # A set-user-ID program writes nothing, whatever VRN_DATA names.
    setuid = os.path.join(root, "setuid-p")
    shutil.copyfile(programs.c, setuid)
    os.chmod(setuid, 0o4755)
    before = snapshot(root)
    try:
        got = run([setuid, "x"], env_with(secret), user=user.ids)
        err = got.stderr.decode()
        check(got.returncode == 1, "status %d" % got.returncode)
        check(err == "vrinst coverage: counts not written: a set-user-ID or set-group-ID program writes no data "
              "file unless built with VRN_SETID_DATA defined as its absolute path\n", "said %r" % err)
        check(snapshot(root) == before, "files changed")
    except Failure as e:
        problems.append("a set-user-ID program: %s" % e)
    # Built with VRN_SETID_DATA, it writes there (and only there), as its
    # owner, whatever VRN_DATA names; with the compiled form and the C text.
    for name, extra in (("", []), ("-text", ["-Dvrn_no_blob_1"])):
        fixed = os.path.join(root, "setid%s.data" % name)
        setuid = os.path.join(root, "setuid-fixed%s" % name)
        subprocess.run(["gcc", "-Wall", "-Wextra", "-Werror", "-O1", '-DVRN_SETID_DATA="%s"' % fixed, "-o", setuid,
                        os.path.join(programs.inst, "p.c")] + extra, check=True)
        os.chmod(setuid, 0o4755)
        before = snapshot(os.path.join(root, "victim"))
        try:
            got = run([setuid], env_with(secret), user=user.ids)
            check(got.returncode == 0 and not got.stderr, "status %d: %s" % (got.returncode, got.stderr.decode()))
            check(snapshot(os.path.join(root, "victim")) == before, "the victim changed")
            check(os.stat(fixed).st_uid == 0, "the data file is not its owner's")
            check(read_records(read(fixed)) == [(programs.cid, "count", programs.cmap.encode(), programs.c_hits)],
                  "the data file holds %r" % read(fixed))
        except (Failure, OSError) as e:
            problems.append("a set-user-ID program built with VRN_SETID_DATA%s: %s" % (name, e))
    return problems


def check_thread_at_exit(programs, work):
    """A thread saving its counts over and over while main returns, or
    while main cancels it."""
    d = os.path.join(work, "threads-run")
    os.makedirs(d)
    data = os.path.join(d, "d.data")
    runs = 60
    for i in range(runs):
        got = run([programs.threads] + (["cancel"] if i % 2 else []), env_with(data))
        if got.returncode != 0 or got.stderr:
            return ["status %d: %s" % (got.returncode, got.stderr.decode())]
    problems = []
    left = sorted(set(os.listdir(d)) - {"d.data", "d.data.lock"})
    if left:
        problems.append("left behind after %d runs: %s" % (runs, left))
    m = kitlib.read_map(programs.tmap)
    counts = kitlib.read_data(data)[0][3]
    entries = sorted(counts[p["counter"]] for p in m["probes"] if p["kind"] == "entry")
    if entries != [runs, runs]:
        problems.append("main and the thread entered %s times, not %d each" % (entries, runs))
    return problems


def check_c_and_java_at_once(programs, work):
    d = os.path.join(work, "both")
    os.makedirs(d)
    data = os.path.join(d, "d.data")
    procs = [subprocess.Popen(programs.command(kind), env=env_with(data))
             for kind in ["C"] * 12 + ["Java"] * 4]
    for p in procs:
        p.wait(timeout=GUARD)
    records = {r[0]: r[3] for r in read_records(read(data))}
    want = {programs.cid: [12 * c for c in programs.c_hits], programs.jid: [4 * c for c in programs.j_hits]}
    return [] if records == want else ["C and Java at once counted %s, expected %s" % (records, want)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--vrcov", required=True)
    opts = parser.parse_args()
    if not shutil.which("javac"):
        print("skip: no javac")
        return 77
    work = tempfile.mkdtemp(prefix="vrinst-data-path-")
    failed = 0
    user = None
    try:
        programs = Programs(os.path.abspath(opts.binary), work)
        checks = [("the table of data files, for vrcov and both writers", lambda: check_table(
                      programs, os.path.abspath(opts.vrcov), work)),
                  ("a thread saving counts while main exits", lambda: check_thread_at_exit(programs, work)),
                  ("C and Java writers at once", lambda: check_c_and_java_at_once(programs, work))]
        if os.geteuid() == 0:
            checks += [("VRN_DATA or its lock naming no regular file", lambda: check_environments(programs, work)),
                       ("links planted under the writers' names", lambda: check_planted_links(programs, work))]
            try:
                user = ThrowawayUser()
                checks.append(("an unprivileged user's program", lambda: check_unprivileged(programs, work, user)))
            except OSError as e:
                print("skip: the unprivileged cases (no throwaway user: %s)" % e)
        else:
            print("skip: the cases that need root (device nodes, another user's files, set-user-ID)")
        for name, run_check in checks:
            problems = run_check()
            failed += 1 if problems else 0
            print("%s %s" % ("FAIL" if problems else "ok  ", name))
            for p in problems:
                print("  " + p)
    finally:
        if user:
            user.remove()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
