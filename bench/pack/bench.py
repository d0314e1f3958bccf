#!/usr/bin/env python3
"""Build benchmark: ondrix-pack build with --jobs 1 beside --jobs <every core>, in one run.

The input is the extraction benchmark's 256 MiB mixed set (its own generator): thousands of
small text and binary files, a random file, a log-like text and a half-empty file. Each mode
runs twice, alternating, and the best time counts. The outputs must agree byte for byte from
the first file chunk on (the header blocks before it hold a token made up afresh by every build).
zip -9 of the same set (one thread) is printed beside them as a familiar figure.
"""

import argparse
import importlib.util
import os
import re
import shutil
import struct
import subprocess
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
MiB = 1 << 20


def extract_bench():
    """The extraction benchmark's module, for its data generator."""
    spec = importlib.util.spec_from_file_location(
        "extract_bench", os.path.join(SOURCE, "bench", "extract", "bench.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def fake_stub(path):
    """The smallest image the builder takes as a stub: "MZ", its PE signature at 256."""
    image = bytearray(b"\x00" * 2048)
    image[0:2] = b"MZ"
    image[0x3C:0x40] = struct.pack("<I", 256)
    image[256:260] = b"PE\x00\x00"
    with open(path, "wb") as f:
        f.write(image)


def chunks_and_trailer(path):
    """The bytes from the first file chunk to the end: past the stub and two header blocks."""
    with open(path, "rb") as f:
        data = f.read()
    start = struct.unpack_from("<I", data, len(data) - 74 + 4)[0]
    for _ in range(2):
        start += 4 + struct.unpack_from("<I", data, start)[0]
    return data[start:]


def peak_of(pid, stop, result):
    """Polls the peak resident size (VmHWM) of a running process until `stop` is set."""
    while not stop.is_set():
        try:
            with open("/proc/%d/status" % pid) as f:
                m = re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M)
            if m:
                result[0] = max(result[0], int(m.group(1)) * 1024)
        except OSError:
            pass
        time.sleep(0.02)


def run_measured(cmd):
    """Seconds, processor seconds (user and system) and peak resident bytes of one run."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stop, peak = threading.Event(), [0]
    poller = threading.Thread(target=peak_of, args=(proc.pid, stop, peak))
    poller.start()
    err = proc.stderr.read().decode("latin-1")
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.monotonic() - start
    stop.set()
    poller.join()
    proc.returncode = os.waitstatus_to_exitcode(status)
    proc.stderr.close()
    if proc.returncode != 0:
        raise SystemExit("%s failed: %s" % (" ".join(cmd), err))
    return seconds, usage.ru_utime + usage.ru_stime, peak[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--work", default=os.path.join(SOURCE, "build", "bench-pack"))
    parser.add_argument("--quick", action="store_true", help="a 32 MiB set")
    parser.add_argument("--level", default="9", help="deflate level (default 9, the builder's)")
    args = parser.parse_args()
    pack = os.path.join(SOURCE, "build", "native", "ondrix-pack")
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    total = 256 * MiB // (8 if args.quick else 1)
    data = os.path.join(work, "mixed")
    count = extract_bench().make_mixed(data, total)
    stub = os.path.join(work, "stub.exe")
    fake_stub(stub)
    cores = os.cpu_count() or 1
    inputs = [os.path.join(data, name) for name in sorted(os.listdir(data))]

    def build(jobs):
        out = os.path.join(work, "setup-%d.exe" % jobs)
        cmd = [pack, "build", "--stub", stub, "-o", out, "--launch", "random.bin*",
               "--level", args.level, "--jobs", str(jobs), "--identity", "BENCH"] + inputs
        seconds, cpu, peak = run_measured(cmd)
        return seconds, cpu, peak, os.path.getsize(out)

    print("Build benchmark: %d files, %d MiB, deflate level %s, %d cores"
          % (count, total // MiB, args.level, cores))
    best = {}
    for _ in range(2):  # alternating, so that a passing load favours neither side
        for jobs in (1, cores):
            run = build(jobs)
            if jobs not in best or run[0] < best[jobs][0]:
                best[jobs] = run
    one, every = best[1], best[cores]
    if chunks_and_trailer(os.path.join(work, "setup-1.exe")) != chunks_and_trailer(
            os.path.join(work, "setup-%d.exe" % cores)):
        raise SystemExit("the outputs of --jobs 1 and --jobs %d differ" % cores)
    print("  setup: %.1f MiB" % (one[3] / MiB))
    for jobs, (seconds, cpu, peak, _) in ((1, one), (cores, every)):
        print("  --jobs %-4d %7.2f s  %6.1f MiB/s   processor %6.2f s (%.2f cores busy)"
              "   peak memory %6.1f MiB"
              % (jobs, seconds, total / MiB / seconds, cpu, cpu / seconds, peak / MiB))
    print("  ratio (every core / one thread): %.2f  (target at most 0.6 on two cores)"
          % (every[0] / one[0]))
    with open("/proc/loadavg") as f:
        print("  load average before the run ended: %s" % " ".join(f.read().split()[:3]))
    if shutil.which("zip"):
        start = time.monotonic()
        subprocess.run(["zip", "-9", "-r", "-q", os.path.join(work, "mixed.zip"), "."],
                       cwd=data, check=True)
        print("  zip -9 (one thread, for reference) %.2f s" % (time.monotonic() - start))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
