"""Release folders for the delta benchmark: real releases of public Windows programs fetched
from the npm registry with npm itself, cached under build/, and the made-up pair of Wine's
libraries for when the registry cannot be reached."""

import os
import random
import shutil
import subprocess
import tarfile
import tempfile

KiB = 1024
WINE_PE = "/usr/lib/i386-linux-gnu/wine/i386-windows"

# name: (package, old version, new version, what it is)
PAIRS = {
    "esbuild-patch": ("@esbuild/win32-ia32", "0.28.1", "0.28.2",
                      "one program (esbuild.exe, 11 MB), patch release"),
    "esbuild-minor": ("@esbuild/win32-ia32", "0.27.7", "0.28.0",
                      "one program (esbuild.exe, 11 MB), minor release"),
    "sharp-patch": ("@img/sharp-win32-ia32", "0.35.5", "0.35.6",
                    "a native module with libvips and its C++ library (19 MB), patch release"),
    "sharp-minor": ("@img/sharp-win32-ia32", "0.34.5", "0.35.0",
                    "a native module with libvips and its C++ library (19 MB), minor release"),
}
MADE_UP = "made-up"


class Unreachable(Exception):
    pass


def fetch_release(cache, package, version):
    """The unpacked release folder (the tarball's package/), fetched once with npm pack."""
    folder = os.path.join(cache, "%s-%s" % (package.strip("@").replace("/", "-"), version))
    release = os.path.join(folder, "package")
    if os.path.isdir(release):
        return release
    os.makedirs(cache, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=cache) as temp:
        done = subprocess.run(["npm", "pack", "--silent", "--pack-destination", temp,
                               "%s@%s" % (package, version)],
                              capture_output=True, text=True, timeout=300)
        tarballs = [n for n in os.listdir(temp) if n.endswith(".tgz")]
        if done.returncode != 0 or len(tarballs) != 1:
            raise Unreachable("npm pack %s@%s failed: %s" % (package, version,
                                                             done.stderr.strip()[-300:]))
        unpacked = os.path.join(temp, "unpacked")
        with tarfile.open(os.path.join(temp, tarballs[0])) as tar:
            tar.extractall(unpacked, filter="data")
        if not os.path.isdir(os.path.join(unpacked, "package")):
            raise Unreachable("%s@%s has no package/ folder" % (package, version))
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        os.rename(os.path.join(unpacked, "package"), release)
    return release


def real_pair(cache, name):
    package, old, new, what = PAIRS[name]
    return (fetch_release(cache, package, old), fetch_release(cache, package, new),
            "%s %s -> %s: %s" % (package, old, new, what))


def wine_pair(work):
    """40 of Wine's i386 libraries as the old release; the new one changes 20 scattered bytes
    and a 64-byte run in four of them, drops one and adds another."""
    names = sorted(n for n in os.listdir(WINE_PE) if n.endswith(".dll"))
    sizes = {n: os.path.getsize(os.path.join(WINE_PE, n)) for n in names}
    chosen = [n for n in names if 100 * KiB < sizes[n] < 2048 * KiB][:41]
    old, new = os.path.join(work, "made-up-old"), os.path.join(work, "made-up-new")
    for d in (old, new):
        shutil.rmtree(d, ignore_errors=True)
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
    return old, new, "Wine's libraries, four patched, one dropped, one added (made up)"
