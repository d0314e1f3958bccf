#!/usr/bin/env python3
"""Extraction benchmark: our extraction beside unzip, measured in one run.

1. A 256 MiB mixed set (thousands of small files, a few large ones, some highly compressible)
   packed at deflate level 6 and zipped with zip -6. Times: the stub's own "UnCompressTime:"
   console line (under Wine, through the debug viewer), ondrix-pack extract (native), and
   unzip (native) of the zip; the ratios are ours over unzip.
2. Files of zeros of 256 and 512 MiB: the stub's time should grow in proportion to the size.
3. Peak memory (VmHWM of the Wine process that runs the stub) while extracting a 1 GiB file,
   beside the peak for a 1 MiB file.
4. Whole runs of the mixed set beside an installer of the same files made with makensis (zlib,
   silent: it extracts to the temporary folder, runs the same do-nothing engine, waits for it and
   removes the folder), hidden and with the status window; and for a three-file setup the time
   from the start of the process to the start of the engine, beside the same for makensis.
5. (--workspace) The workspace alone: a 64 MiB mixed set and 2,000 small files, hidden, beside
   the makensis installer of the same files, runs alternating; unpacking (process start to the
   engine's start) and clearing (the engine's start to the end of the process) apart.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import ondrix_e2e as e2e  # noqa: E402

MiB = 1 << 20
LEVEL = "6"
STUB = None  # --stub: another stub image to build the setups with


# ---- data ------------------------------------------------------------------------------------

WORDS = ("setup engine volume chunk package folder install update agent window message "
         "progress extract workspace temporary language section trailer checksum token "
         "launch command switch registry settings product version file data block").split()


def text_bytes(rng, size):
    """Log-like text: compresses well, but not to nothing."""
    out, total = [], 0
    while total < size:
        line = "%08d %s %s=%d %s\n" % (rng.randrange(10 ** 8), rng.choice(WORDS),
                                        rng.choice(WORDS), rng.randrange(100000),
                                        " ".join(rng.choices(WORDS, k=rng.randrange(3, 12))))
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]


def make_mixed(folder, total=256 * MiB, seed=1):
    """Thousands of small files (text and binary), a few large ones; `total` bytes in all."""
    rng = random.Random(seed)
    os.makedirs(folder)
    text_pool = text_bytes(rng, 8 * MiB)
    large = [("large/random.bin", lambda n: os.urandom(n), total // 4),
             ("large/log.txt", lambda n: (text_pool * (n // len(text_pool) + 1))[:n], total // 4),
             ("large/sparse.dat", lambda n: bytes(n // 2) + os.urandom(n - n // 2),
              total * 3 // 16)]
    used = 0
    for name, make, size in large:
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(make(size))
        used += size
    i = 0
    while used < total:
        size = min(total - used, rng.randrange(512, 48 * 1024))
        kind = i % 3
        sub = os.path.join(folder, "small", "d%02d" % (i % 40))
        os.makedirs(sub, exist_ok=True)
        path = os.path.join(sub, "f%05d.%s" % (i, ("txt", "bin", "cfg")[kind]))
        start = rng.randrange(len(text_pool) - size)
        data = os.urandom(size) if kind == 1 else text_pool[start:start + size]
        with open(path, "wb") as f:
            f.write(data)
        used += size
        i += 1
    return i + len(large)


def make_file(folder, name, size, zeros):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        left = size
        while left:
            n = min(left, 16 * MiB)
            f.write(bytes(n) if zeros else os.urandom(n))
            left -= n


# ---- measuring -------------------------------------------------------------------------------

def timed(cmd, cwd=None):
    start = time.monotonic()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def build_setup(work, name, data_folder, extra=(), launch="fake_engine.exe* --no-record --exit=0"):
    engine = os.path.join(work, "engine")
    if not os.path.isdir(engine):
        os.makedirs(engine)
        e2e.copy_exe("fake_engine", engine)
    setup = os.path.join(work, name)
    inputs = [os.path.join(data_folder, n) for n in sorted(os.listdir(data_folder))]
    e2e.run_pack(["build", "--stub", STUB or e2e.win32_exe("stub"), "-o", setup, "--level", LEVEL,
                  "--launch", launch] + list(extra)
                 + [os.path.join(engine, "fake_engine.exe")] + inputs, timeout=3600)
    return setup


def unzip_seconds(work, data_folder, tag):
    archive = os.path.join(work, tag + ".zip")
    if not os.path.exists(archive):
        subprocess.run(["zip", "-" + LEVEL, "-r", "-q", archive, "."], cwd=data_folder,
                       check=True)
    out = os.path.join(work, tag + "-unzip")
    shutil.rmtree(out, ignore_errors=True)
    seconds = timed(["unzip", "-q", "-o", archive, "-d", out])
    shutil.rmtree(out, ignore_errors=True)
    return seconds


def pack_extract_seconds(work, setup):
    out = os.path.join(work, "pack-extract")
    shutil.rmtree(out, ignore_errors=True)
    seconds = timed([e2e.pack_exe(), "extract", setup, "-o", out])
    shutil.rmtree(out, ignore_errors=True)
    return seconds


class PeakMemory:
    """Polls the peak resident size of the Linux process that runs a Windows program."""

    def __init__(self, image):
        self.image, self.peak, self._stop = image.lower(), 0, threading.Event()
        self._thread = threading.Thread(target=self._poll, daemon=True)
        self._thread.start()

    def _pids(self):
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmd = f.read().decode("latin-1").lower()
            except OSError:
                continue
            first = cmd.split("\0")[0]
            if first.endswith(self.image) or first.endswith("\\" + self.image):
                yield pid

    def _poll(self):
        while not self._stop.is_set():
            for pid in self._pids():
                try:
                    with open("/proc/%s/status" % pid) as f:
                        m = re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M)
                except OSError:
                    continue
                if m:
                    self.peak = max(self.peak, int(m.group(1)) * 1024)
            time.sleep(0.02)

    def stop(self):
        self._stop.set()
        self._thread.join()
        return self.peak


def stub_run(work, setup):
    """Runs the setup hidden; returns (UnCompressTime in seconds, wall seconds, peak bytes)."""
    viewer = e2e.start_viewer(work, "viewer-" + os.path.basename(setup))
    memory = PeakMemory(os.path.basename(setup))
    try:
        result = e2e.run_wine(setup, ["/hide"], timeout=3600, cwd=work)
    finally:
        peak = memory.stop()
        time.sleep(0.5)
        viewer.stop()
    if result.returncode != 0:
        raise SystemExit("%s exited with %d" % (setup, result.returncode))
    times = re.findall(r"UnCompressTime: (\d+) MS", viewer.text())
    if not times:
        raise SystemExit("no UnCompressTime line from %s" % setup)
    return int(times[-1]) / 1000.0, result.seconds, peak


def checked_against_raw(work, mixed, setup):
    """The stub on the mixed set as built (every chunk a zlib stream with its Adler-32) and
    built with --raw-store (what does not compress stored raw, unchecked): best of two runs
    each, alternating, so that a passing disturbance does not favour one side."""
    raw = build_setup(work, "mixed-raw.exe", mixed, ["--raw-store"])
    best = {setup: None, raw: None}
    for _ in range(2):
        for path in (setup, raw):
            seconds = stub_run(work, path)[0]
            best[path] = seconds if best[path] is None else min(best[path], seconds)
    print("checked chunks against raw stored chunks (stub under Wine, best of two):")
    print("  setup sizes: checked %.2f MiB, raw %.2f MiB"
          % (os.path.getsize(setup) / MiB, os.path.getsize(raw) / MiB))
    print("  checked %.2f s, raw %.2f s, ratio %.3f"
          % (best[setup], best[raw], best[setup] / max(best[raw], 1e-3)))
    os.remove(raw)


# ---- whole runs beside makensis ---------------------------------------------------------------

NSIS_SCRIPT = r"""Unicode false
SetCompressor zlib
SilentInstall silent
RequestExecutionLevel user
OutFile "%(out)s"
Section
  SetOutPath "$TEMP\nsis_peer"
  File "%(engine)s"
  File /r "%(data)s/*"
  ExecWait '"$TEMP\nsis_peer\fake_engine.exe" %(engine_args)s'
  SetOutPath "$TEMP"
  RMDir /r "$TEMP\nsis_peer"
SectionEnd
"""


def nsis_setup(work, name, data_folder, engine_args="--no-record --exit=0"):
    """The peer installer of the same files, or None when makensis is missing."""
    if not shutil.which("makensis"):
        return None
    out = os.path.join(work, name)
    script = out + ".nsi"
    with open(script, "w") as f:
        f.write(NSIS_SCRIPT % {"out": out, "data": data_folder, "engine_args": engine_args,
                               "engine": os.path.join(work, "engine", "fake_engine.exe")})
    subprocess.run(["makensis", "-V1", script], check=True, stdout=subprocess.DEVNULL)
    return out


def wall_seconds(setup, args, env=None):
    result = e2e.run_wine(setup, args, env=env, timeout=3600, cwd=os.path.dirname(setup))
    if result.returncode != 0:
        raise SystemExit("%s exited with %d" % (setup, result.returncode))
    return result.seconds


def best_of(runs, measure):
    return min(measure() for _ in range(runs))


def engine_start_seconds(setup, args, record):
    """From the start of the process to the engine's record file (best of three)."""
    def once():
        if os.path.exists(record):
            os.remove(record)
        start = time.time()
        wall_seconds(setup, args, {e2e.ENGINE_RECORD_VAR: e2e.wine_path(record)})
        return os.stat(record).st_mtime - start
    return best_of(3, once)


def peer_row(label, ours, peer):
    if peer is None:
        print("  %-44s %8.2f s   (makensis is not installed)" % (label, ours))
    else:
        print("  %-44s %8.2f s   NSIS %8.2f s   ratio %5.2f" % (label, ours, peer, ours / peer))


def beside_nsis(work, mixed, setup):
    print("whole runs beside an NSIS installer of the same files (under Wine, best of two):")
    peer = nsis_setup(work, "mixed-nsis.exe", mixed)
    best = {}
    for _ in range(2):  # alternating, so that a passing load favours no side
        for key, exe, args in (("nsis", peer, []), ("hidden", setup, ["/hide"]),
                               ("window", setup, [])):
            if exe:
                seconds = wall_seconds(exe, args)
                best[key] = min(best.get(key, seconds), seconds)
    peer_row("hidden (/hide)", best["hidden"], best.get("nsis"))
    peer_row("with the status window", best["window"], best.get("nsis"))
    three = os.path.join(work, "three")
    for i in range(2):
        make_file(three, "file%d.bin" % i, 64 * 1024, zeros=False)
    small = build_setup(work, "three.exe", three, launch="fake_engine.exe* --exit=0")
    record = os.path.join(work, "engine-record.txt")
    peer = nsis_setup(work, "three-nsis.exe", three, "--exit=0")
    print("three-file setup, process start to engine start (best of three):")
    nsis = engine_start_seconds(peer, [], record) if peer else None
    peer_row("hidden (/hide)", engine_start_seconds(small, ["/hide"], record), nsis)
    peer_row("with the status window", engine_start_seconds(small, [], record), nsis)


# ---- the workspace: unpacking and clearing beside makensis ----------------------------------

def make_small_files(folder, rng, count, folders, low, high, text_pool, prefix="small"):
    """count files of low..high bytes (text, binary and settings-like) in folders folders."""
    used = 0
    for i in range(count):
        size = rng.randrange(low, high)
        sub = os.path.join(folder, prefix, "d%02d" % (i % folders))
        os.makedirs(sub, exist_ok=True)
        kind = i % 3
        start = rng.randrange(len(text_pool) - size)
        data = os.urandom(size) if kind == 1 else text_pool[start:start + size]
        with open(os.path.join(sub, "f%05d.%s" % (i, ("txt", "bin", "cfg")[kind])), "wb") as f:
            f.write(data)
        used += size
    return used


def make_workspace_sets(work):
    """The two sets the workspace is timed with: (label, folder, file count)."""
    rng = random.Random(7)
    text_pool = text_bytes(rng, 4 * MiB)
    mixed = os.path.join(work, "ws-mixed64")
    os.makedirs(os.path.join(mixed, "large"))
    with open(os.path.join(mixed, "large", "random.bin"), "wb") as f:
        f.write(os.urandom(16 * MiB))
    with open(os.path.join(mixed, "large", "log.txt"), "wb") as f:
        f.write((text_pool * 4)[:16 * MiB])
    # 1,900 files of 512 bytes to 33 KiB: some 32 MiB in 30 folders.
    make_small_files(mixed, rng, 1900, 30, 512, 33 * 1024, text_pool)
    small = os.path.join(work, "ws-small2000")
    os.makedirs(small)
    make_small_files(small, rng, 2000, 20, 256, 8 * 1024, text_pool)
    return [("64 MiB mixed, 1,902 files in 30 folders", mixed, 1902),
            ("2,000 small files in 20 folders", small, 2000)]


def phase_run(exe, args, record):
    """One hidden run to its end: (unpack, clear) in seconds. Unpacking runs from the start of
    the process to the engine's record file; clearing from there to the end of the process (the
    engine itself does nothing: it writes its record, gives the hand-over signal and exits)."""
    if os.path.exists(record):
        os.remove(record)
    start = time.time()
    result = e2e.run_wine(exe, args, env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(record)},
                          timeout=600, cwd=os.path.dirname(exe))
    end = time.time()
    if result.returncode != 0 or not os.path.exists(record):
        raise SystemExit("%s exited with %d or started no engine" % (exe, result.returncode))
    engine = os.stat(record).st_mtime
    return engine - start, end - engine


def left_in_temp(names):
    temp = e2e.wine_temp_dir()
    return [n for n in os.listdir(temp) if any(n.startswith(p) for p in names)]


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def workspace_beside_nsis(work, runs):
    if not shutil.which("makensis"):
        print("workspace beside NSIS: makensis is not installed")
        return
    engine_args = "--exit=0 --remove-atom"
    record = os.path.join(work, "ws-record.txt")
    print("workspace, hidden, beside an NSIS installer of the same files (under Wine; %d runs "
          "each, alternating; best, median in brackets; the ratio of the bests, of the medians "
          "in brackets):" % runs)
    for label, folder, _ in make_workspace_sets(work):
        tag = os.path.basename(folder)
        ours = build_setup(work, tag + ".exe", folder, launch="fake_engine.exe* " + engine_args)
        peer = nsis_setup(work, tag + "-nsis.exe", folder, engine_args)
        times = {"ours": [], "nsis": []}
        for _ in range(runs):
            times["ours"].append(phase_run(ours, ["/hide"], record))
            times["nsis"].append(phase_run(peer, [], record))
        left = left_in_temp(("SETUP_", "nsis_peer"))
        print("  %s%s" % (label, "  (LEFT IN TEMP: %s)" % left if left else ""))
        for phase, index in (("unpacking", 0), ("clearing", 1), ("whole run", None)):
            def values(key):
                return [sum(t) if index is None else t[index] for t in times[key]]
            o, n = values("ours"), values("nsis")
            print("    %-10s ours %5.2f s (%5.2f)   NSIS %5.2f s (%5.2f)   ratio %5.2f (%5.2f)"
                  % (phase, min(o), median(o), min(n), median(n), min(o) / min(n),
                     median(o) / median(n)))
        shutil.rmtree(folder, ignore_errors=True)


# ---- the report ------------------------------------------------------------------------------

def row(label, ours, peer):
    print("  %-44s %8.2f s   unzip %7.2f s   ratio %5.2f" % (label, ours, peer, ours / peer))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", default=os.path.join(SOURCE, "build", "bench-extract"))
    parser.add_argument("--quick", action="store_true", help="a 32 MiB set, 64/128 MiB zeros")
    parser.add_argument("--checks-only", action="store_true",
                        help="only the mixed set, checked chunks against raw stored ones")
    parser.add_argument("--runs-only", action="store_true",
                        help="only the mixed set's whole runs beside makensis")
    parser.add_argument("--workspace", type=int, metavar="RUNS", nargs="?", const=5,
                        help="only the workspace's unpacking and clearing beside makensis")
    parser.add_argument("--stub", help="the stub image to build with (default: the win32 build's)")
    args = parser.parse_args()
    global STUB
    STUB = args.stub and os.path.abspath(args.stub)
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if args.workspace:
        workspace_beside_nsis(work, args.workspace)
        shutil.rmtree(work, ignore_errors=True)
        return
    scale = 8 if args.quick else 1

    print("Extraction benchmark (deflate level %s; peer: unzip of zip -%s, native)" % (LEVEL, LEVEL))
    mixed = os.path.join(work, "mixed")
    count = make_mixed(mixed, 256 * MiB // scale)
    setup = build_setup(work, "mixed.exe", mixed)
    peer = unzip_seconds(work, mixed, "mixed")
    print("mixed set: %d files, %d MiB; setup %.1f MiB, zip %.1f MiB"
          % (count, 256 // scale, os.path.getsize(setup) / MiB,
             os.path.getsize(os.path.join(work, "mixed.zip")) / MiB))
    if args.runs_only:
        beside_nsis(work, mixed, setup)
        shutil.rmtree(work, ignore_errors=True)
        return
    row("ondrix-pack extract (native)", pack_extract_seconds(work, setup), peer)
    stub_seconds, wall, _ = stub_run(work, setup)
    row("stub under Wine (UnCompressTime)", stub_seconds, peer)
    print("  (stub run from start to exit under Wine: %.2f s)" % wall)
    beside_nsis(work, mixed, setup)
    checked_against_raw(work, mixed, setup)
    shutil.rmtree(mixed, ignore_errors=True)
    if args.checks_only:
        shutil.rmtree(work, ignore_errors=True)
        return

    print("zeros:")
    zero_times = []
    for size in (256 * MiB // scale, 512 * MiB // scale):
        folder = os.path.join(work, "zeros%d" % size)
        make_file(folder, "zeros.bin", size, zeros=True)
        setup = build_setup(work, "zeros%d.exe" % (size // MiB), folder)
        peer = unzip_seconds(work, folder, "zeros%d" % size)
        seconds, _, _ = stub_run(work, setup)
        zero_times.append(seconds)
        row("stub, %d MiB of zeros" % (size // MiB), seconds, peer)
        shutil.rmtree(folder, ignore_errors=True)
    print("  time for twice the size: %.2f x" % (zero_times[1] / max(zero_times[0], 1e-3)))

    print("peak memory of the stub process (VmHWM):")
    peaks = {}
    big = "%d MiB" % (1024 // scale) if scale > 1 else "1 GiB"
    for label, size in (("1 MiB", MiB), (big, 1024 * MiB // scale)):
        folder = os.path.join(work, "mem-" + label.replace(" ", ""))
        make_file(folder, "payload.bin", size, zeros=False)
        setup = build_setup(work, "mem%s.exe" % label.replace(" ", ""), folder)
        seconds, _, peak = stub_run(work, setup)
        peaks[label] = peak
        print("  %-10s file: peak %7.1f MiB  (extracted in %.2f s)" % (label, peak / MiB, seconds))
        shutil.rmtree(folder, ignore_errors=True)
        os.remove(setup)
    print("  difference: %.1f MiB (limit 64 MiB)" % ((peaks[big] - peaks["1 MiB"]) / MiB))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
