"""The agent copy at rest under Wine: private memory and CPU time over some minutes of
one-second ticks with an hourly probe interval, beside an idle window program (the test
product) measured in the same run; and the time of one probe that finds nothing new on the
local HTTP server, beside curl fetching the same information file. Run through bench/agent/run
(which opens the Wine session). Nothing talks to any address but 127.0.0.1."""

import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import agent_e2e as ag  # noqa: E402
import agent_files  # noqa: E402
import ondrix_e2e as e2e  # noqa: E402

PRODUCT = "IdleProduct.exe"
# The same idle program mapping what the agent copy maps before its first probe: the libraries
# it loads at its start (and those they pull in) and the common controls it imports.
LIBS_PRODUCT = "LibsProduct.exe"
AGENT_LIBRARIES = ["shell32.dll", "USP10.dll", "MSLS31.dll", "RICHED32.DLL", "COMCTL32.DLL"]
TICKS = os.sysconf("SC_CLK_TCK")


def linux_pid(image):
    """The Linux process that Wine runs the Windows program file `image` in."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                first = f.read().split(b"\0")[0].decode("latin-1")
        except OSError:
            continue
        if first.replace("/", "\\").split("\\")[-1].lower() == image.lower():
            return int(entry)
    return None


def sample(pid):
    """(private KiB, of which dirty KiB, CPU seconds) of a Linux process: private pages of its
    whole mapping (Wine's own libraries included, alike for both programs) and user plus system
    time. Clean private pages are library pages only this process maps: the kernel may drop
    them at any time, so the dirty part is the steadier figure."""
    private = dirty = 0
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                private += int(line.split()[1])
            if line.startswith("Private_Dirty:"):
                dirty += int(line.split()[1])
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return private, dirty, (int(fields[11]) + int(fields[12])) / TICKS


def by_mapping(pid):
    """Private KiB of a Linux process per mapped file name (anonymous memory as "[anon]")."""
    found, name = {}, None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            head = line.split(None, 5)
            if "-" in head[0] and not head[0].endswith(":"):
                name = os.path.basename(head[5].strip()) if len(head) > 5 else "[anon]"
            elif line.startswith(("Private_Clean:", "Private_Dirty:")):
                found[name] = found.get(name, 0) + int(head[1])
    return found


def print_detail(pids, names, least=32):
    """The mappings in which the programs differ by at least `least` KiB."""
    print("private KiB per mapping at the end of the rest, where the programs differ")
    maps = [by_mapping(pids[name]) for name in names]
    keys = sorted(set().union(*maps), key=lambda k: -maps[0].get(k, 0))
    print("  %-22s" % "mapping" + "".join(" %14s" % name for name in names))
    for key in keys:
        values = [m.get(key, 0) for m in maps]
        if max(values) - min(values) >= least:
            print("  %-22s" % key[:22] + "".join(" %14d" % v for v in values))


def viewer_times(viewer, texts, timeout):
    """The moments at which console lines containing each text arrive, in order."""
    found, at = [], 0
    deadline = time.monotonic() + timeout
    while len(found) < len(texts) and time.monotonic() < deadline:
        lines = viewer.lines()
        if any(texts[len(found)] in line for line in lines[at:]):
            found.append(time.monotonic())
            at = next(i for i in range(at, len(lines)) if texts[len(found) - 1] in lines[i]) + 1
        else:
            time.sleep(0.005)
    if len(found) < len(texts):
        sys.exit("no console line %r within %d s" % (texts[len(found)], timeout))
    return found


def time_curl(url, runs=5):
    best = None
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(["curl", "-s", "-f", "-o", os.devnull, url], check=True)
        took = time.monotonic() - start
        best = took if best is None else min(best, took)
    return best


def rest(pids, minutes):
    """Samples the processes every few seconds; returns {name: (first, last, peak KiB, last
    dirty KiB, CPU seconds used)}."""
    first = {name: sample(pid) for name, pid in pids.items()}
    peak = {name: first[name][0] for name in pids}
    end = time.monotonic() + minutes * 60
    while time.monotonic() < end:
        time.sleep(5)
        for name, pid in pids.items():
            peak[name] = max(peak[name], sample(pid)[0])
    last = {name: sample(pid) for name, pid in pids.items()}
    return {name: (first[name][0], last[name][0], peak[name], last[name][1],
                   last[name][2] - first[name][2]) for name in pids}


def run(work, minutes, detail):
    server = e2e.LocalServer(work)
    viewer = e2e.start_viewer(work)
    try:
        agent_files.write_info(server.root, ag.INFO, {"NewSetup": {"VersionNew": 100}})
        folder = ag.agent_folder("bench")
        ag.write_settings(folder, {"ProbeSecondsInterval": 3600})
        copy = ag.make_agent(os.path.join(folder, ag.COPY), server.url)
        product = e2e.copy_exe("product", folder, PRODUCT)
        libs = e2e.copy_exe("product", folder, LIBS_PRODUCT)
        life = "--life-ms=%d" % ((minutes + 2) * 60000)
        e2e.start_background(ag.c_path(product), [life])
        e2e.start_background(ag.c_path(libs), [life, "--title=Libs", "--class=OndrixLibs"]
                             + ["--load=" + name for name in AGENT_LIBRARIES])
        e2e.start_background(ag.c_path(copy))
        # The first counted tick probes (never probed before) and finds version 100 again.
        fire, chain, tick = viewer_times(viewer, [" Fire  ", " GetOkToPerformAU=",
                                                  " AutoUpdateTimerCount=2"], 60)
        pids = {"agent copy": linux_pid(ag.COPY), "idle product": linux_pid(PRODUCT),
                "same libraries": linux_pid(LIBS_PRODUCT)}
        if None in pids.values():
            sys.exit("process not found: %r" % pids)
        figures = rest(pids, minutes)
        if detail:
            print_detail(pids, list(pids))
        probes = len([line for line in viewer.lines() if " Fire  " in line])
        curl = time_curl("%s/%s" % (server.url, ag.INFO))
    finally:
        e2e.stop_all([ag.COPY, PRODUCT, LIBS_PRODUCT])
        viewer.stop()
        server.stop()
    return figures, probes, (fire, chain, tick), curl


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--minutes", type=float, default=3.0)
    parser.add_argument("--detail", action="store_true",
                        help="private KiB per mapping at the end of the rest")
    args = parser.parse_args()
    work = os.path.join(e2e.NATIVE_BUILD, "bench-agent")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    try:
        figures, probes, (fire, chain, tick), curl = run(work, args.minutes, args.detail)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("at rest for %.1f min (hourly probe interval, one tick a second; probes in all: %d)"
          % (args.minutes, probes))
    print("  %-14s %12s %9s %9s %14s %11s" % ("", "private KiB", "after", "peak",
                                              "dirty after", "CPU s used"))
    for name, (first, last, peak, dirty, cpu) in figures.items():
        print("  %-14s %12d %9d %9d %14d %11.2f" % (name, first, last, peak, dirty, cpu))
    print("a probe that finds nothing new (information file from 127.0.0.1)")
    print("  download and chain    %.2f s  (\" Fire\" to \" GetOkToPerformAU=\")" % (chain - fire))
    print("  to the next tick      %.2f s  (\" Fire\" to the next tick's line)" % (tick - fire))
    print("  curl of the same file %.3f s  (best of 5)" % curl)
    return 0


if __name__ == "__main__":
    sys.exit(main())
