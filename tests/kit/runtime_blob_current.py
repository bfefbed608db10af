#!/usr/bin/env python3
"""The runtime's compiled form (util/vrn_kit_c_blob.txt) is what
util/vrn_runtime_blob.py makes of util/vrn_kit_c_runtime.c today, byte for
byte: a change of the runtime that was not followed by a new blob, or a blob
edited by hand, fails here.  The bytes are those of the compiler named in the
blob's first line; on a machine with another gcc the check is skipped (exit
status 77) and says so.

    runtime_blob_current.py
"""
import os
import re
import subprocess
import sys
import tempfile

UTIL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "util")
BLOB = os.path.join(UTIL, "vrn_kit_c_blob.txt")


def main():
    with open(BLOB, "rb") as f:
        committed = f.read()
    first = committed.split(b"\n", 1)[0].decode("utf-8", "replace")
    wanted = re.search(r"\((gcc .*)\) from ", first)
    version = subprocess.run(["gcc", "--version"], capture_output=True, text=True).stdout.split("\n", 1)[0]
    if not wanted or wanted.group(1) != version:
        print("skipped: the blob was made by %s, this machine has %s" % (wanted.group(1) if wanted else "?", version))
        return 77
    with tempfile.TemporaryDirectory(prefix="vrn-blob-") as d:
        out = os.path.join(d, "blob.txt")
        made = subprocess.run([sys.executable, os.path.join(UTIL, "vrn_runtime_blob.py"), "--output", out],
                              capture_output=True, text=True)
        if made.returncode != 0:
            print("FAIL util/vrn_runtime_blob.py failed:\n" + made.stdout + made.stderr)
            return 1
        with open(out, "rb") as f:
            fresh = f.read()
    if fresh != committed:
        print("FAIL util/vrn_kit_c_blob.txt is not what util/vrn_runtime_blob.py makes of util/vrn_kit_c_runtime.c "
              "now: run util/vrn_runtime_blob.py and commit its output")
        return 1
    print("ok   util/vrn_kit_c_blob.txt is the runtime's compiled form (%d bytes)" % len(committed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
