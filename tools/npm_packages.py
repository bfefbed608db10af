"""The pinned code bases of the real-code checks and benchmarks, obtained
with npm's own client and kept in a cache directory, never in the
repository.

    fetch(cache, "sqlite3@6.0.1")   the package's tarball, fetched once
    extract(tarball, dest, prefix)  its members under prefix, unpacked

A tarball is packed aside and moved into the cache whole, so a fetch that
breaks off, or one of another run at the same time, leaves no torn file.
Members are unpacked as the current user's (root would otherwise give them
the owners recorded in the archive)."""
import os
import shutil
import subprocess
import tarfile
import tempfile


def fetch(cache, package):
    """The path of the package's tarball in the cache, fetched with
    `npm pack` when it is not there yet."""
    name, version = package.rsplit("@", 1)
    tgz = os.path.join(cache, "%s-%s.tgz" % (name, version))
    if not os.path.exists(tgz):
        os.makedirs(cache, exist_ok=True)
        aside = tempfile.mkdtemp(dir=cache)
        try:
            subprocess.run(["npm", "pack", "--loglevel", "warn", package], cwd=aside, check=True,
                           stdout=subprocess.DEVNULL)
            os.replace(os.path.join(aside, os.path.basename(tgz)), tgz)
        finally:
            shutil.rmtree(aside, ignore_errors=True)
    return tgz


def extract(archive, dest, member_prefix=None):
    """Unpacks the members of archive whose names begin with member_prefix
    (all of them without one) into dest."""
    with tarfile.open(archive) as tar:
        members = [m for m in tar.getmembers() if member_prefix is None or m.name.startswith(member_prefix)]
        for m in members:
            m.uid = m.gid = os.getuid()
            m.uname = m.gname = ""
        tar.extractall(dest, members=members, numeric_owner=True)
