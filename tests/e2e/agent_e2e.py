"""Shared pieces of the agent scenarios: an agent file made with ondrix-pack, its folder inside
the Wine prefix with the settings file, the local HTTP server, the test-mode registry values,
agent codes sent through the host recorder, and the agent's console lines."""

import os
import re
import shutil
import socket
import subprocess
import time

import agent_files
import ondrix_e2e as e2e

AGENT = "Agent.exe"
COPY = "X_" + AGENT
COPY_CLASS = ".AutoUpdate.X_Agent"
INFO = "Product.info"
IDENTITY = "TICK-AGENT"
TRAILER_BYTES = 74
IS_AGENT_OFFSET = 69  # the trailer's agent flag
TEST_MODE_KEY = r"HKLM\Software\Melkorin\Ondrix\AutoUpdate"
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]

# Texts the settings file gives the agent's boxes, so that tests can tell them apart.
TEXTS = {"s2": "NO-CONNECTION", "s21": "NOTHING-NEW", "s22": "Check for PROG_NAME?",
         "s23": "[from the web]", "s24": "Go on?"}


class AgentTestCase(e2e.E2ETestCase):
    """A scenario with the agent in its own folder of the Wine prefix (self.folder), the local
    HTTP server (self.server) and no test mode left from an earlier one."""

    def setUp(self):
        super().setUp()
        self.leftover_images += [COPY, AGENT]
        clear_test_mode()
        self.server = e2e.LocalServer(self.scratch)
        self.addCleanup(self.server.stop)
        self.folder = agent_folder(self.id().split(".")[-1])


def closed_port():
    """A port of 127.0.0.1 that nobody listens on (bound for a moment, then let go)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def agent_folder(name):
    """An empty folder inside the Wine prefix (drive C:) for one scenario's installed agent."""
    safe = re.sub(r"[^A-Za-z0-9_.-]+", "_", name)
    path = os.path.join(e2e.wine_prefix(), "drive_c", "OndrixAgentTests", safe)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def c_path(path):
    """The C: path of a file inside the Wine prefix's drive C (programs started by it see their
    own path as an installed program's would be)."""
    drive = os.path.join(e2e.wine_prefix(), "drive_c")
    rel = os.path.relpath(os.path.abspath(path), drive)
    if rel.startswith(".."):
        raise ValueError("%s is not on drive C: of the prefix" % path)
    return "C:\\" + rel.replace("/", "\\")


def make_agent(path, update_url, identity=IDENTITY, extra=()):
    """An agent file as the stub writes one: a package without files whose trailer carries the
    agent flag, naming Agent.exe, the update location and Product.info."""
    e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", path, "--agent-name", AGENT,
                  "--update-url", update_url, "--info-file", INFO, "--identity", identity,
                  "--download-url", "http://127.0.0.1:1", "--download-file", "unused.exe"]
                 + list(extra))
    with open(path, "r+b") as f:
        f.seek(-TRAILER_BYTES + IS_AGENT_OFFSET, os.SEEK_END)
        f.write(b"\x01")
    return path


def write_settings(folder, original=None, **sections):
    """The settings file with version 100, the test texts and the given [OriginalSetup] keys."""
    keys = {"VersionOriginal": 100, "ProgramName": "Product"}
    keys.update(original or {})
    all_sections = {"OriginalSetup": keys, "AutoUpdate": dict(TEXTS)}
    all_sections.update(sections)
    return agent_files.write_settings(folder, INFO, all_sections)


def pack_settings(folder, agent, version, *options):
    """The settings file written by ondrix-pack settings into folder, named after the agent's
    information file (--agent-setup). Returns its path."""
    e2e.run_pack(["settings", "-o", folder, "--agent-setup", agent, "--version", str(version)]
                 + list(options))
    return os.path.join(folder, agent_files.settings_name(INFO))


def pack_info(folder, agent, update, location, version, *options):
    """The information file written by ondrix-pack info into folder for the update setup,
    paired with the agent (--agent-setup). Returns its path."""
    e2e.run_pack(["info", "-o", folder, "--agent-setup", agent, "--update", update,
                  "--location", location, "--version", str(version)] + list(options))
    return os.path.join(folder, INFO)


def explain(settings, info, *options):
    """ondrix-pack explain on the two files: (exit status, its output)."""
    done = e2e.run_pack(["explain", "--settings", settings, "--info", info] + list(options),
                        check=False)
    return done.returncode, done.stdout + done.stderr


def settings_key(folder, key, section="OriginalSetup"):
    return agent_files.read_key(os.path.join(folder, agent_files.settings_name(INFO)),
                                section, key)


def date_text(t):
    """DD-MON-YYYY of a local time, as the agent writes dates."""
    lt = time.localtime(t)
    return "%02d-%s-%04d" % (lt.tm_mday, MONTHS[lt.tm_mon - 1], lt.tm_year)


def reg(*args):
    subprocess.run(["wine", "reg"] + list(args), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60, check=False)


def set_test_mode(test, date, location):
    """Machine-wide test-mode values (the only ones Wine's always-elevated processes read),
    removed when the test ends."""
    reg("delete", TEST_MODE_KEY, "/f", "/reg:32")
    test.addCleanup(reg, "delete", TEST_MODE_KEY, "/f", "/reg:32")
    for name, value in (("TestMode", "1"), ("TestModeDate", date), ("TestModeURL", location)):
        reg("add", TEST_MODE_KEY, "/v", name, "/t", "REG_SZ", "/d", value, "/f", "/reg:32")


def clear_test_mode():
    reg("delete", TEST_MODE_KEY, "/f", "/reg:32")


def send_codes(out, *codes):
    """Sends agent codes ("CODE:VALUE") to the running copy's window; returns the replies."""
    args = ["--out=" + e2e.wine_path(out), "--copy-class=" + COPY_CLASS, "--timeout-ms=300"]
    e2e.run_wine(e2e.win32_exe("host_recorder"), args + ["--send=" + c for c in codes])
    with open(out, encoding="latin-1") as f:
        return re.findall(r"^reply=(.*)$", f.read(), re.M)


def stop_copy(out):
    """Asks the copy to end at its next tick (code 30 with 0) and waits for its window to go."""
    send_codes(out, "30:0")
    return e2e.wait_for_window_gone(COPY_CLASS, 10)


# ---------------------------------------------------------------------------------------------
# The copy's console lines

def agent_lines(viewer, pid=None):
    """The console lines of agent processes, process id removed: [(pid, text)]."""
    found = []
    for line in viewer.lines():
        m = re.match(r"^(\d+)( .*)$", line)
        if m and (pid is None or m.group(1) == pid):
            found.append((m.group(1), m.group(2)))
    return found


def copy_pid(viewer):
    """The copy's process id: the one that counts ticks."""
    for pid, text in agent_lines(viewer):
        if text.startswith(" AutoUpdateTimerCount="):
            return pid
    return None


def copy_lines(viewer):
    pid = copy_pid(viewer)
    return [text for _, text in agent_lines(viewer, pid)] if pid else []


def fire_times(lines):
    """Local times of the probes (" Fire  DD-MON-YYYY HH:NN:SS") as seconds since the epoch."""
    times = []
    for text in lines:
        m = re.match(r"^ Fire  (\d\d)-(\w{3})-(\d{4}) (\d\d):(\d\d):(\d\d)$", text)
        if m:
            day, mon, year, h, n, s = m.groups()
            times.append(time.mktime((int(year), MONTHS.index(mon) + 1, int(day), int(h),
                                      int(n), int(s), 0, 0, -1)))
    return times


def tick_count_before(lines, index):
    """The last " AutoUpdateTimerCount=" value before lines[index]."""
    for text in reversed(lines[:index]):
        if text.startswith(" AutoUpdateTimerCount="):
            return int(text.split("=", 1)[1])
    return None


def wait_for_line(viewer, predicate, timeout):
    return e2e.wait_until(lambda: any(predicate(t) for t in copy_lines(viewer)), timeout, 0.2)
