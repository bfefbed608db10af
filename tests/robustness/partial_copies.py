#!/usr/bin/env python3
"""A file whose copy fails or is abandoned leaves no partial copy behind.

Each scenario starts from a directory that holds a good copy of an earlier
run and checks, after vrinst failed or was stopped, that this copy is still
there unchanged, that no temporary file is left (except after SIGKILL, whose
leftover must not look like a copy) and that exit status and messages are the
usual ones:

  - a probe ends the process with Tcl's `exit`;
  - a probe loops until the process is stopped by SIGTERM, SIGINT, SIGHUP,
    SIGABRT or SIGKILL (as a timeout of a build script would stop
    it);
  - memory runs out: in Tcl (a panic, which ends the run) and in the engine
    (the file is skipped, the next one written);
  - the disk fills up (a small tmpfs; needs root, skipped where mounting is
    refused), and a later file of the same run is still written whole;
  - the output directory cannot be written (read-only tmpfs as root, a
    directory without write permission otherwise).

    python3 tests/robustness/partial_copies.py --binary build/bin/vrinst
"""
import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

OLD = "old copy\n"

# Every probe returns a constant; the scenarios replace some of them.
PROBES = """\
foreach p {FileBeginning FileEnd Condition FunctionBeginning DecisionPath FunctionReturn FunctionEnd
           FileBeforeOpen FileAfterClose ClassBeginning ClassEnd Exception SwitchBeginning
           AddStaPseudocode AddStaDDP JavaFor15Ddp} {
    proc $p args { return "" }
}
proc FileEnd args { return {/* end */} }
"""

SOURCE = "int f(int a)\n{\n    if (a) return 1;\n    return 2;\n}\n"


class Failure(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failure(text)


def read(path):
    with open(path) as f:
        return f.read()


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


class Scenario:
    """A fresh directory with a.c, its old copy a.inst.c and a probe file."""

    def __init__(self, binary, root, name, extra_probes=""):
        self.binary = binary
        self.dir = os.path.join(root, name)
        os.mkdir(self.dir)
        write(os.path.join(self.dir, "a.c"), SOURCE)
        write(os.path.join(self.dir, "a.inst.c"), OLD)
        write(os.path.join(self.dir, "p.tcl"), PROBES + extra_probes)
        write(os.path.join(self.dir, "empty.al"), "")
        write(os.path.join(self.dir, "empty.ign"), "")

    def argv(self, *files, output=None):
        args = [self.binary, "-batch", "-tcl", "p.tcl", "-alias", "empty.al", "-ignore", "empty.ign"]
        if output:
            args += ["-o", output]
        return args + list(files)

    def run(self, *files, output=None):
        return subprocess.run(self.argv(*files, output=output), cwd=self.dir, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=60)

    def expect_old_copy(self, directory=None, leftover_allowed=False):
        directory = directory or self.dir
        check(read(os.path.join(directory, "a.inst.c")) == OLD, "the earlier copy was changed")
        known = {"a.c", "a.inst.c", "p.tcl", "empty.al", "empty.ign", "started"}
        extra = sorted(set(os.listdir(directory)) - known)
        if not leftover_allowed:
            check(extra == [], "files left behind: %s" % extra)
        return extra


def tcl_exit(binary, root):
    for probe in ("FileBeginning", "FunctionBeginning", "FileEnd"):
        s = Scenario(binary, root, "exit_in_" + probe, "proc %s args { exit 3 }\n" % probe)
        proc = s.run("a.c")
        check(proc.returncode == 3, "%s: exit status %d, expected 3" % (probe, proc.returncode))
        check(proc.stdout == "Instrumenting: a.c...\n", "%s: stdout %r" % (probe, proc.stdout))
        s.expect_old_copy()


def stopped_by_signal(binary, root):
    # The probe announces that it is looping, so the signal comes mid-file.
    looping = "proc FunctionBeginning args { close [open started w]; while 1 {} }\n"
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGABRT, signal.SIGKILL):
        name = signal.Signals(number).name
        s = Scenario(binary, root, "stopped_by_" + name, looping)
        proc = subprocess.Popen(s.argv("a.c"), cwd=s.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.time() + 30
            while not os.path.exists(os.path.join(s.dir, "started")):
                check(time.time() < deadline and proc.poll() is None, "%s: the probe never ran" % name)
                time.sleep(0.01)
            proc.send_signal(number)
            status = proc.wait(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        check(status == -number, "%s: exit status %d, expected death by the signal" % (name, status))
        extra = s.expect_old_copy(leftover_allowed=number == signal.SIGKILL)
        if number == signal.SIGKILL:
            # Only a temporary file can stay, and it is no copy of anything:
            # hidden, and not ending in a source name.
            check(len(extra) == 1 and extra[0].startswith(".a.inst.c.vrinst-") and len(extra[0]) == 23,
                  "SIGKILL: unexpected leftovers %s" % extra)


def limited_memory(megabytes):
    """Runs the child with its address space limited."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
    return limit


def memory_exhausted(binary, root):
    # In 100 MB, Tcl cannot grow a probe's result on and on and gives up (a
    # panic): the run ends there.  The engine cannot hold a comment of 80 MB
    # read as one token: that file is reported and the next one written.
    # (A sanitizer's build cannot run in so little address space.)
    s = Scenario(binary, root, "memory_exhausted", "proc FunctionBeginning args { set s x; while 1 { append s $s } }\n")
    write(os.path.join(s.dir, "b.c"), SOURCE)
    trial = subprocess.run([binary, "-version"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           preexec_fn=limited_memory(100))
    if trial.returncode != 255:
        return "skipped: the binary does not run in 100 MB of address space"
    proc = subprocess.run(s.argv("a.c", "b.c"), cwd=s.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, preexec_fn=limited_memory(100))
    check(proc.returncode == 1, "Tcl panic: exit status %d, expected 1" % proc.returncode)
    check(proc.stdout.startswith("Instrumenting: a.c...\na.c: ERROR[1058]: The Tcl interpreter gave up: unable "
                                 "to realloc ") and proc.stdout.endswith(
                                     " bytes!\t\t\t---->No copy is written; the run ends here!\n\n"),
          "Tcl panic: stdout %r" % proc.stdout)
    check("b.c" not in proc.stdout, "Tcl panic: the run went on: %r" % proc.stdout)
    os.remove(os.path.join(s.dir, "b.c"))
    s.expect_old_copy()

    s = Scenario(binary, root, "memory_exhausted_engine")
    with open(os.path.join(s.dir, "a.c"), "w") as f:
        f.write(SOURCE + "/*" + "x" * (80 << 20) + "*/\n")
    write(os.path.join(s.dir, "b.c"), SOURCE)
    proc = subprocess.run(s.argv("a.c", "b.c"), cwd=s.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True, preexec_fn=limited_memory(100))
    check(proc.returncode == 0, "engine: exit status %d, expected 0" % proc.returncode)
    check(proc.stdout == "Instrumenting: a.c...\na.c: ERROR[1059]: Could not instrument the file: memory is "
                        "exhausted!\t\t\t---->No copy is written; will continue with next input file(if present)!"
                        "\n\nInstrumenting: b.c...\n", "engine: stdout %r" % proc.stdout)
    check(read(os.path.join(s.dir, "b.inst.c")).endswith("/* end */\n"), "engine: b.c's copy is not whole")
    os.remove(os.path.join(s.dir, "b.c"))
    os.remove(os.path.join(s.dir, "b.inst.c"))
    s.expect_old_copy()


def mount_tmpfs(path, size):
    os.mkdir(path)
    if os.geteuid() != 0:
        return False
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size, "tmpfs", path],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return done.returncode == 0


def unmount(path):
    subprocess.run(["umount", path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def full_disk(binary, root):
    s = Scenario(binary, root, "full_disk")
    disk = os.path.join(s.dir, "disk")
    if not mount_tmpfs(disk, "64k"):
        return "full disk: skipped, a tmpfs cannot be mounted here"
    try:
        write(os.path.join(disk, "a.inst.c"), OLD)
        # The copy of big.c needs more than the 64 KiB of the disk.
        write(os.path.join(s.dir, "big.c"), "".join("int f%d(int a) { if (a) return %d; return 0; }\n" % (i, i)
                                                     for i in range(3000)))
        os.rename(os.path.join(s.dir, "big.c"), os.path.join(s.dir, "a.c"))
        write(os.path.join(s.dir, "b.c"), SOURCE)
        proc = s.run("a.c", "b.c", output="disk")
        check(proc.returncode == 0, "full disk: exit status %d, expected 0" % proc.returncode)
        message = ': ERROR[1051]: Could not write output file "disk/a.inst.c": No space left on device!\n\n'
        check(message in proc.stdout, "full disk: no message 1051 in %r" % proc.stdout)
        check(sorted(os.listdir(disk)) == ["a.inst.c", "b.inst.c"], "full disk: %s" % os.listdir(disk))
        check(read(os.path.join(disk, "a.inst.c")) == OLD, "full disk: the earlier copy was changed")
        check(read(os.path.join(disk, "b.inst.c")).endswith("/* end */\n"), "full disk: b.inst.c is not whole")
    finally:
        unmount(disk)
    return None


def unwritable_directory(binary, root):
    s = Scenario(binary, root, "unwritable")
    target = os.path.join(s.dir, "ro")
    mounted = mount_tmpfs(target, "1m")
    write(os.path.join(target, "a.inst.c"), OLD)
    try:
        if mounted:
            subprocess.run(["mount", "-o", "remount,ro", target], check=True)
        elif os.geteuid() != 0:
            os.chmod(target, 0o555)
        else:
            return "unwritable directory: skipped, root writes everywhere and no tmpfs can be mounted"
        proc = s.run("a.c", output="ro")
        check(proc.returncode == 0, "unwritable directory: exit status %d, expected 0" % proc.returncode)
        message = (': ERROR[1054]: Could not open output file "ro/a.inst.c"!\t\t\t'
                   '---->Will continue with next input file(if present)!\n\n')
        check(proc.stdout == message, "unwritable directory: stdout %r" % proc.stdout)
        check(os.listdir(target) == ["a.inst.c"] and read(os.path.join(target, "a.inst.c")) == OLD,
              "unwritable directory: %s" % os.listdir(target))
    finally:
        if mounted:
            unmount(target)
        else:
            os.chmod(target, 0o755)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", required=True)
    opts = parser.parse_args()
    binary = os.path.abspath(opts.binary)
    root = tempfile.mkdtemp(prefix="vrinst-partial-")
    failed = 0
    try:
        for scenario in (tcl_exit, stopped_by_signal, memory_exhausted, full_disk, unwritable_directory):
            try:
                note = scenario(binary, root)
                print("ok   %s%s" % (scenario.__name__, " (%s)" % note if note else ""))
            except Failure as failure:
                failed += 1
                print("FAIL %s: %s" % (scenario.__name__, failure))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
