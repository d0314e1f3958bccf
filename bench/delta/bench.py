#!/usr/bin/env python3
"""Delta benchmark: our delta between two setups beside bsdiff, xdelta3 and zstd --patch-from
of the same releases' bare files (each release's files in one uncompressed tar), in one run.

--old and --new name two release folders. Without them a pair is made from Wine's Windows
programs in Debian (/usr/lib/i386-linux-gnu/wine/i386-windows): the old release takes 40 of
its libraries, the new one changes a few bytes in four of them, drops one and adds another
(see the README: no package registry reached here holds two releases of one Windows program).
"""

import argparse
import io
import os
import random
import shutil
import struct
import subprocess
import tarfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
PACK = os.path.join(SOURCE, "build", "native", "ondrix-pack")
WINE_PE = "/usr/lib/i386-linux-gnu/wine/i386-windows"
KiB = 1024


def fake_stub(path):
    image = bytearray(b"\x00" * 2048)
    image[0:2] = b"MZ"
    image[0x3C:0x40] = struct.pack("<I", 256)
    image[256:260] = b"PE\x00\x00"
    with open(path, "wb") as f:
        f.write(image)


def wine_pair(work):
    names = sorted(n for n in os.listdir(WINE_PE) if n.endswith(".dll"))
    sizes = {n: os.path.getsize(os.path.join(WINE_PE, n)) for n in names}
    chosen = [n for n in names if 100 * KiB < sizes[n] < 2048 * KiB][:41]
    old, new = os.path.join(work, "old"), os.path.join(work, "new")
    for d in (old, new):
        os.makedirs(d)
    for n in chosen[:40]:
        shutil.copy(os.path.join(WINE_PE, n), old)
    rng = random.Random(26)
    for i, n in enumerate(chosen[1:41]):  # chosen[0] dropped, chosen[40] added
        with open(os.path.join(WINE_PE, n), "rb") as f:
            data = bytearray(f.read())
        if i < 4:  # a patch: a few scattered bytes and a short run changed
            for _ in range(20):
                data[rng.randrange(len(data))] ^= 0x5A
            at = rng.randrange(len(data) - 64)
            data[at:at + 64] = bytes(rng.randrange(256) for _ in range(64))
        with open(os.path.join(new, n), "wb") as f:
            f.write(data)
    return old, new


def bare_tar(folder, path):
    with tarfile.open(path, "w", format=tarfile.USTAR_FORMAT) as tar:
        for name in sorted(os.listdir(folder)):
            info = tar.gettarinfo(os.path.join(folder, name), arcname=name)
            info.mtime = 0
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            with open(os.path.join(folder, name), "rb") as f:
                tar.addfile(info, f)


def timed(args):
    start = time.monotonic()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def size(path):
    return os.path.getsize(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--old")
    parser.add_argument("--new")
    parser.add_argument("--work", default=os.path.join(SOURCE, "build", "bench-delta"))
    parser.add_argument("--jobs", default="2")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    a = parser.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    w = lambda name: os.path.join(a.work, name)
    if a.old and a.new:
        old, new, what = a.old, a.new, "%s -> %s" % (a.old, a.new)
    else:
        old, new = wine_pair(a.work)
        what = "Wine's libraries, four patched, one dropped, one added (made up)"
    fake_stub(w("stub.exe"))
    for tag, folder in (("old", old), ("new", new)):
        subprocess.run([PACK, "build", "--stub", w("stub.exe"), "-o", w(tag + ".exe"),
                        "--launch", sorted(os.listdir(folder))[0] + "*", "--identity", "BENCH",
                        "--quiet", folder], check=True, stdout=subprocess.DEVNULL)
        bare_tar(folder, w(tag + ".tar"))
    rows = []
    t = timed([PACK, "delta", "--from", w("old.exe"), "--to", w("new.exe"), "-o", w("our.delta"),
               "--jobs", a.jobs, "--quiet"])
    rows.append(("ondrix-pack delta (setups)", size(w("our.delta")), t))
    t = timed(["bsdiff", w("old.tar"), w("new.tar"), w("bare.bsdiff")])
    rows.append(("bsdiff (bare files)", size(w("bare.bsdiff")), t))
    t = timed(["xdelta3", "-e", "-9", "-f", "-s", w("old.tar"), w("new.tar"), w("bare.xdelta")])
    rows.append(("xdelta3 -9 (bare files)", size(w("bare.xdelta")), t))
    t = timed(["zstd", "-19", "--long=27", "-f", "-q", "--patch-from=" + w("old.tar"), w("new.tar"),
               "-o", w("bare.zst")])
    rows.append(("zstd -19 --patch-from (bare)", size(w("bare.zst")), t))
    t = timed(["bsdiff", w("old.exe"), w("new.exe"), w("setup.bsdiff")])
    rows.append(("bsdiff (setups, compressed)", size(w("setup.bsdiff")), t))
    print("Delta benchmark: %s" % what)
    print("  bare files %.1f MiB, full update setup %.1f MiB" %
          (size(w("new.tar")) / KiB / KiB, size(w("new.exe")) / KiB / KiB))
    for name, n, secs in rows:
        print("  %-30s %10.1f KiB  %6.2f s" % (name, n / KiB, secs))
    print("  ours / bsdiff of the bare files: %.2f; ours / full setup: %.4f" %
          (rows[0][1] / rows[1][1], rows[0][1] / size(w("new.exe"))))
    if not a.keep:
        shutil.rmtree(a.work, ignore_errors=True)


if __name__ == "__main__":
    main()
