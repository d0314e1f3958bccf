"""Download speed of a download-mode stub under Wine beside curl, and the time a close request
takes to abort a running download. Run through bench/download/run (which opens the Wine
session). Everything is served by tests/support/http_server.py on 127.0.0.1."""

import glob
import os
import shutil
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
import ondrix_e2e as e2e  # noqa: E402

MIB = 1 << 20
START_LINE = "DownloadAndLaunch() - Download http"
END_LINE = "DownloadAndLaunch() - Download End"


def make_setup(work, size_mib):
    """A setup file of about size_mib MiB: the fake engine and a stored random payload."""
    www = os.path.join(work, "www")
    os.makedirs(www)
    engine = e2e.copy_exe("fake_engine", work, "engine.exe")
    payload = os.path.join(work, "payload.bin")
    with open(payload, "wb") as f:
        for _ in range(size_mib):
            f.write(os.urandom(MIB))
    setup = os.path.join(www, "setup.exe")
    e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", setup, "--level", "0",
                  "--launch", "engine.exe* --exit=0", "--download-identity", "BENCH",
                  engine, payload], timeout=600)
    os.remove(payload)
    return setup


def time_curl(url, out, runs=3):
    best = None
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(["curl", "-s", "-f", "-o", out, url], check=True)
        took = time.monotonic() - start
        best = took if best is None else min(best, took)
    os.remove(out)
    return best


class Watch:
    """Times the stub's own console lines as the debug viewer receives them."""

    def __init__(self, viewer):
        self.viewer, self.offset = viewer, 0

    def mark(self):
        self.offset = len(self.viewer.text())

    def wait_line(self, text, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.viewer.text()[self.offset:]:
                return time.monotonic()
            time.sleep(0.005)
        sys.exit("no console line %r within %d s" % (text, timeout))


def clear_temp_leftovers():
    for path in glob.glob(os.path.join(e2e.wine_temp_dir(), "setup.exe*")):
        os.remove(path)


def timed_download(stub, watch, args=()):
    watch.mark()
    run = e2e.start_background(stub, args)
    start = watch.wait_line(START_LINE, 120)
    end = watch.wait_line(END_LINE, 600)
    code = run.wait(600)
    if code != 0:
        sys.exit("the stub ended with %d" % code)
    return end - start


def partial_size():
    """Bytes in the download's temporary file(s) "setup.exe.<number>" so far."""
    return sum(os.path.getsize(p) for p in glob.glob(os.path.join(e2e.wine_temp_dir(),
                                                                  "setup.exe.*")))


def last_growth(since, quiet=1.0, timeout=60):
    """Watches the temporary file until it has not grown for `quiet` seconds; returns the
    moment of its last growth."""
    size, grew = partial_size(), since
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and time.monotonic() - grew < quiet:
        now = partial_size()
        if now != size:
            size, grew = now, time.monotonic()
        time.sleep(0.005)
    return grew


def aborted_download(stub, watch, work):
    """Posts WM_CLOSE to the status window one second into a download; returns the bounds of
    the time from the close request to the last byte written and to the end of the download
    call."""
    watch.mark()
    box = e2e.start_robot(os.path.join(work, "box.txt"), script="button:OK", timeout_ms=120000)
    run = e2e.start_background(stub)
    watch.wait_line(START_LINE, 120)
    time.sleep(1)
    closer = e2e.start_robot(os.path.join(work, "close.txt"), script="close,leave",
                             class_name=e2e.wine_path(stub), timeout_ms=20000,
                             extra=["--settle-ms=0", "--gap-ms=0"])
    robot_started = time.monotonic()
    # The end line is watched for while the file is watched, so that its time is when it came,
    # not when the file's quiet second was over.
    ended_at = []
    waiter = threading.Thread(target=lambda: ended_at.append(watch.wait_line(END_LINE, 60)))
    waiter.start()
    closer.wait(60)
    robot_ended = time.monotonic()
    stopped = last_growth(robot_ended)
    waiter.join()
    end = ended_at[0]
    box.wait(120)
    texts = [b.text for b in e2e.read_robot_log(os.path.join(work, "box.txt")).boxes]
    code = run.wait(60)
    if len(texts) != 1 or "Download Aborted" not in texts[0]:
        sys.exit("expected the \"Download Aborted\" box, saw %r (exit %d)" % (texts, code))
    return ((max(0.0, stopped - robot_ended), stopped - robot_started),
            (max(0.0, end - robot_ended), end - robot_started))


def build_stub(work, name, port, setup):
    stub = os.path.join(work, name)
    e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", stub,
                  "--download-url", "http://127.0.0.1:%d" % port, "--download-setup", setup])
    return stub


def main():
    size_mib = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    work = os.path.join(e2e.NATIVE_BUILD, "bench-download")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    setup = make_setup(work, size_mib)
    size = os.path.getsize(setup)
    mib = size / MIB
    servers = []
    viewer = None
    try:
        server = e2e.LocalServer(os.path.join(work, "server"), os.path.dirname(setup))
        servers.append(server)
        url = server.address("setup.exe")
        curl = time_curl(url, os.path.join(work, "curl.out"))
        print("download of a %.1f MiB setup file from 127.0.0.1" % mib)
        print("  curl -o (best of 3)   %7.2f s  %8.1f MiB/s" % (curl, mib / curl), flush=True)
        stub = build_stub(work, "web.exe", server.port, setup)
        clear_temp_leftovers()
        viewer = e2e.start_viewer(work)
        watch = Watch(viewer)
        ours = timed_download(stub, watch)
        print("  stub under Wine       %7.2f s  %8.1f MiB/s  ratio %.1f (target at most 2)"
              % (ours, mib / ours, ours / curl), flush=True)
        hidden = timed_download(stub, watch, ["/hide"])
        print("  stub with /hide       %7.2f s  %8.1f MiB/s  ratio %.1f (target at most 1.5)"
              % (hidden, mib / hidden, hidden / curl), flush=True)
        # A server paced so that the transfer takes five seconds (20 MiB/s for the default
        # size) keeps it running when the close request comes, whatever the size.
        pace = max(64, size // 1024 // 5)
        slow = e2e.LocalServer(os.path.join(work, "slow-server"), os.path.dirname(setup),
                               throttle=pace)
        servers.append(slow)
        stopped, ended = aborted_download(build_stub(work, "slow.exe", slow.port, setup),
                                          watch, work)
        print("abort by a close request one second into a %.0f MiB/s download (target 0.2 s)"
              % (pace / 1024))
        print("  last byte written     %.2f to %.2f s after the close request" % stopped)
        print("  download call ended   %.2f to %.2f s after the close request" % ended)
    finally:
        if viewer:
            viewer.stop()
        e2e.stop_all()
        for server in servers:
            server.stop()
        clear_temp_leftovers()
    return 0


if __name__ == "__main__":
    sys.exit(main())
