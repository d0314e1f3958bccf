"""Helpers for the end-to-end tests (python3, standard library only).

A test file imports this module, derives its cases from E2ETestCase and ends with
``ondrix_e2e.main()``. The tests drive the Windows build under Wine: they need WINEPREFIX and
DISPLAY as scripts/wine-session sets them. When those are missing, main() runs the same test
file again inside a session of its own (Xvfb + wineserver on the prefix build/wineprefix),
which the session script stops afterwards.

Folders (environment first, then defaults relative to this repository):
  ONDRIX_SOURCE        the source tree
  ONDRIX_WIN32_BUILD   build/win32: stub.exe and the support programs
  ONDRIX_NATIVE_BUILD  build/native: ondrix-pack and the scratch folders (e2e-scratch/)

Texts written by the Windows programs are 8-bit ANSI; this module reads them as latin-1 so
that every byte survives. See tests/support/README.md for the programs themselves.
"""

import getpass
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.environ.get("ONDRIX_SOURCE") or os.path.join(HERE, "..", ".."))
WIN32_BUILD = os.path.abspath(os.environ.get("ONDRIX_WIN32_BUILD")
                              or os.path.join(SOURCE, "build", "win32"))
NATIVE_BUILD = os.path.abspath(os.environ.get("ONDRIX_NATIVE_BUILD")
                               or os.path.join(SOURCE, "build", "native"))
DEFAULT_PREFIX = os.path.join(SOURCE, "build", "wineprefix")
ENGINE_RECORD_VAR = "ONDRIX_ENGINE_RECORD"
BOX_CLASS = "OxMsgBox"
INFORM_CLASS = "OxRichEditBox"
ATOM_PREFIX = "JtwpMkjvfwGglgVwcnqDeEsbsny"
DIALOG_CLASS_PREFIX = ".SDialog_Class_Name."


class WineTimeout(AssertionError):
    """A Windows program did not end in time (it has been killed)."""


# ---------------------------------------------------------------------------------------------
# Wine session

def in_wine_session():
    return bool(os.environ.get("WINEPREFIX")) and bool(os.environ.get("DISPLAY"))


def _rerun_in_session():
    """Runs this test script again inside scripts/wine-session; returns its exit code."""
    session = os.path.join(SOURCE, "scripts", "wine-session")
    if not os.path.isfile(session):
        sys.stderr.write("ondrix_e2e: no WINEPREFIX/DISPLAY and no %s\n" % session)
        return 2
    prefix = os.environ.get("ONDRIX_WINEPREFIX") or DEFAULT_PREFIX
    env = dict(os.environ, ONDRIX_E2E_SESSION_STARTED="1")
    script = 'source "$1" "$2" >&2 || exit 2; shift 2; "$@"; rc=$?; exit $rc'
    cmd = ["bash", "-c", script, "wine-session", session, prefix,
           sys.executable, os.path.abspath(sys.argv[0])] + sys.argv[1:]
    return subprocess.call(cmd, env=env)


def main():
    """Entry of every test file: unittest inside a Wine session; exits non-zero on failure."""
    if not in_wine_session():
        if os.environ.get("ONDRIX_E2E_SESSION_STARTED"):
            sys.exit("ondrix_e2e: the Wine session did not set WINEPREFIX and DISPLAY")
        sys.exit(_rerun_in_session())
    unittest.main(module="__main__", verbosity=2)


def wine_prefix():
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        raise AssertionError("WINEPREFIX is not set: run inside scripts/wine-session "
                             "or through ondrix_e2e.main()")
    return prefix


# ---------------------------------------------------------------------------------------------
# Paths

def win32_exe(name):
    """Path of a program of the win32 build, e.g. win32_exe("fake_engine") or "stub.exe"."""
    if not name.lower().endswith(".exe"):
        name += ".exe"
    path = os.path.join(WIN32_BUILD, name)
    if not os.path.isfile(path):
        raise AssertionError("%s is missing: build the win32 preset first "
                             "(cmake --build --preset win32)" % path)
    return path


def pack_exe():
    path = os.path.join(NATIVE_BUILD, "ondrix-pack")
    if not os.path.isfile(path):
        raise AssertionError("%s is missing: build the native preset first" % path)
    return path


def wine_path(path):
    """Linux path -> Windows path through drive Z: (which maps to /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _resolve_case(path):
    """Windows names ignore letter case; finds the existing Linux spelling where there is one."""
    if os.path.exists(path):
        return path
    parts = path.strip("/").split("/")
    current = "/"
    for i, part in enumerate(parts):
        candidate = os.path.join(current, part)
        if not os.path.exists(candidate) and os.path.isdir(current):
            matches = [n for n in os.listdir(current) if n.lower() == part.lower()]
            if matches:
                candidate = os.path.join(current, matches[0])
            else:
                return os.path.join(current, *parts[i:])
        current = candidate
    return current


def linux_path(path):
    """Windows path ("Z:\\x", "C:\\users\\...") -> Linux path, through the prefix's drives."""
    m = re.match(r"^([A-Za-z]):(.*)$", path)
    if not m:
        raise ValueError("not a Windows path with a drive: %r" % path)
    letter, rest = m.group(1).lower(), m.group(2).replace("\\", "/").lstrip("/")
    if letter == "z":
        root = "/"
    else:
        root = os.path.realpath(os.path.join(wine_prefix(), "dosdevices", letter + ":"))
    return _resolve_case(os.path.join(root, rest)) if rest else root


_temp_dir_cache = {}


def wine_temp_dir():
    """Linux path of the Windows temporary folder (%TEMP%, C:\\users\\<user>\\Temp here)."""
    prefix = wine_prefix()
    if prefix not in _temp_dir_cache:
        try:
            out = subprocess.run(["wine", "cmd", "/c", "echo", "%TEMP%"], capture_output=True,
                                 timeout=60, env=_wine_env()).stdout
            text = out.decode("latin-1").strip()
            path = linux_path(text)
        except (subprocess.TimeoutExpired, ValueError):
            path = os.path.join(prefix, "drive_c", "users", getpass.getuser(), "Temp")
        _temp_dir_cache[prefix] = path
    return _temp_dir_cache[prefix]


def scratch_dir(name):
    """An empty folder of its own under <native build>/e2e-scratch (cleared when made)."""
    safe = re.sub(r"[^A-Za-z0-9_.-]+", "_", name)
    path = os.path.join(NATIVE_BUILD, "e2e-scratch", safe)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def copy_exe(name, folder, new_name=None):
    """Copies a program of the win32 build into folder; returns the copy's path."""
    src = win32_exe(name)
    dst = os.path.join(folder, new_name or os.path.basename(src))
    shutil.copyfile(src, dst)
    return dst


# ---------------------------------------------------------------------------------------------
# Running Windows programs

class WineResult:
    def __init__(self, returncode, stdout, stderr, seconds):
        self.returncode, self.stdout, self.stderr, self.seconds = (returncode, stdout, stderr,
                                                                   seconds)

    def __repr__(self):
        return "WineResult(returncode=%r, seconds=%.2f)" % (self.returncode, self.seconds)


def _wine_env(env=None):
    full = dict(os.environ)
    full.setdefault("WINEDEBUG", "-all")
    full.update(env or {})
    return full


def _command(exe, args):
    return ["wine", exe] + [str(a) for a in args]


def _kill_group(popen):
    try:
        os.killpg(popen.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def run_wine(exe, args=(), env=None, timeout=60, cwd=None):
    """Runs a Windows program to its end; returns WineResult (returncode = its exit code).

    Linux keeps only the low 8 bits of an exit code, so tests use codes from 0 to 255.

    exe is a Linux path (see win32_exe); args are passed as separate arguments, quoted by
    Wine as needed; env adds to the current environment (the program sees it); cwd is a Linux
    folder that becomes the program's current folder. Raises WineTimeout, after killing the
    program's process group, when it runs longer than timeout seconds.
    """
    start = time.monotonic()
    # Output goes to files, not pipes: processes the program starts inherit the descriptors,
    # and reading a pipe to its end would wait for them too.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        popen = subprocess.Popen(_command(exe, args), env=_wine_env(env), cwd=cwd, stdout=out,
                                 stderr=err, start_new_session=True)
        try:
            popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            _kill_group(popen)
            popen.wait()
            raise WineTimeout("%s %s did not end within %s s" % (exe, list(args), timeout))
        out.seek(0)
        err.seek(0)
        return WineResult(popen.returncode, out.read().decode("latin-1"),
                          err.read().decode("latin-1"), time.monotonic() - start)


_background = []


class Background:
    """A Windows program running beside the test (see start_background)."""

    def __init__(self, exe, args, env=None, cwd=None):
        self.exe, self.args = exe, list(args)
        self.popen = subprocess.Popen(_command(exe, args), env=_wine_env(env), cwd=cwd,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      start_new_session=True)
        _background.append(self)

    @property
    def returncode(self):
        return self.popen.poll()

    def running(self):
        return self.popen.poll() is None

    def wait(self, timeout=60):
        """Waits for the end; returns the exit code. Raises WineTimeout (and kills) if late."""
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise WineTimeout("%s %s did not end within %s s" % (self.exe, self.args, timeout))

    def kill(self):
        if self.popen.poll() is None:
            _kill_group(self.popen)
            try:
                self.popen.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


def start_background(exe, args=(), env=None, cwd=None):
    """Starts a Windows program and returns at once (a Background); stop_all() ends it."""
    return Background(exe, args, env, cwd)


def kill_image(name):
    """Ends every process of this Wine prefix that runs the program file name (e.g. "a.exe").

    For processes that a program under test started itself (they are not ours to track).
    """
    subprocess.run(["wine", "taskkill", "/F", "/IM", name], env=_wine_env(),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def stop_all(images=()):
    """Kills the background programs still running and the named images; used by tearDown."""
    while _background:
        _background.pop().kill()
    for name in images:
        kill_image(name)


def wine_reg(*args):
    """Runs "wine reg ARGS..." in this prefix; returns its exit code."""
    return subprocess.run(["wine", "reg"] + [str(a) for a in args], env=_wine_env(), timeout=60,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode


def set_app_version(exe_name, version):
    """Makes Wine report another Windows version ("win10", "winxp", ...) to one program file
    name only (HKCU\\Software\\Wine\\AppDefaults\\<exe_name>, Version); returns a function
    that removes the setting again (pass it to addCleanup)."""
    key = "HKCU\\Software\\Wine\\AppDefaults\\" + exe_name
    wine_reg("delete", key, "/f")
    if wine_reg("add", key, "/v", "Version", "/d", version, "/f") != 0:
        raise AssertionError("could not set the Windows version of " + exe_name)
    return lambda: wine_reg("delete", key, "/f")


def run_pack(args, timeout=120, check=True, cwd=None):
    """Runs the native builder (build/native/ondrix-pack); returns a CompletedProcess (text).

    With check, a non-zero exit fails the test with the builder's output.
    """
    done = subprocess.run([pack_exe()] + [str(a) for a in args], capture_output=True,
                          timeout=timeout, cwd=cwd)
    done.stdout, done.stderr = done.stdout.decode("latin-1"), done.stderr.decode("latin-1")
    if check and done.returncode != 0:
        raise AssertionError("ondrix-pack %s failed (%d):\n%s%s"
                             % (args, done.returncode, done.stdout, done.stderr))
    return done


def build_setup(output, inputs, launch, extra=(), stub=None, check=True):
    """Packs a setup: ondrix-pack build --stub STUB -o OUTPUT --launch LAUNCH EXTRA... INPUTS...

    stub defaults to the win32 build's stub.exe; launch is the launch entry, e.g.
    "fake_engine.exe* --exit=3" (the program, "*", its own arguments).
    """
    args = ["build", "--stub", stub or win32_exe("stub"), "-o", output, "--launch", launch]
    return run_pack(args + list(extra) + list(inputs), check=check)


# ---------------------------------------------------------------------------------------------
# Waiting

def wait_until(predicate, timeout=10.0, interval=0.05):
    """Polls predicate until it is true; returns whether it became true in time."""
    deadline = time.monotonic() + timeout
    while True:
        if predicate():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(interval)


def wait_for_file(path, timeout=10.0, contains=None):
    """Waits for a file to exist and, when contains is given, to hold that text."""
    def ready():
        if not os.path.exists(path):
            return False
        if contains is None:
            return True
        with open(path, "rb") as f:
            return contains in f.read().decode("latin-1")
    return wait_until(ready, timeout)


def _log_lines(path):
    """The lines of a log the test server writes; none before its first line."""
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return f.read().splitlines()


class LocalServer:
    """tests/support/http_server.py on 127.0.0.1, serving root (folder/www unless given) and
    logging in folder each request ("requests.log", "METHOD /path") and each answer
    ("sent.log", "METHOD /path STATUS BYTES"); throttle paces it at that many KiB a second;
    modes is the query of every request that names no mode (e.g. "mode=cutfirst&send=1000").
    With tls=(certificate chain PEM, key PEM) it speaks HTTPS, and url begins with https."""

    def __init__(self, folder, root=None, throttle=0, tls=None, modes=""):
        self.root = root or os.path.join(folder, "www")
        os.makedirs(folder, exist_ok=True)
        os.makedirs(self.root, exist_ok=True)
        port_file = os.path.join(folder, "port")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.log = os.path.join(folder, "requests.log")
        self.sent_log = os.path.join(folder, "sent.log")
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(SOURCE, "tests", "support", "http_server.py"),
             "--root", self.root, "--port-file", port_file, "--log", self.log,
             "--sent-log", self.sent_log, "--throttle", str(throttle), "--modes", modes] +
            (["--tls-cert", tls[0], "--tls-key", tls[1]] if tls else []),
            stdin=subprocess.DEVNULL)
        if not wait_for_file(port_file, 10):
            self.stop()
            raise AssertionError("the HTTP server did not start")
        with open(port_file) as f:
            self.port = int(f.read())
        self.url = "%s://127.0.0.1:%d" % ("https" if tls else "http", self.port)

    def address(self, name, query=""):
        return "%s/%s%s" % (self.url, name, "?" + query if query else "")

    def location(self, query="", name="setup.exe"):
        """A download location. The program appends "/" and the file name; for a query the
        file is named here, and the query ends with "x=" so that the appended part becomes a
        harmless value of it."""
        return self.url + "/%s?%s&x=" % (name, query) if query else self.url

    def requests(self, name=None):
        """The requests so far, those that name the file when a name is given."""
        return [line for line in _log_lines(self.log) if name is None or name in line]

    def sent(self):
        """The answers so far as (method, path, status, body bytes sent); the log is read
        afresh and cleared, so that each call tells what happened since the last."""
        lines = _log_lines(self.sent_log)
        if lines:
            os.remove(self.sent_log)
        out = []
        for line in lines:
            method, path, status, size = line.split(" ")
            out.append((method, path, int(status), int(size)))
        return out

    def sent_count(self):
        """How many answers the log holds, without clearing it."""
        return len(_log_lines(self.sent_log))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def wait_for_window(class_name, timeout=10.0):
    """True when a top-level window of the class exists now or appears within timeout."""
    args = ["--probe", "--class=" + class_name, "--timeout-ms=%d" % int(timeout * 1000)]
    return run_wine(win32_exe("dialog_robot"), args, timeout=timeout + 60).returncode == 0


def window_exists(class_name):
    return wait_for_window(class_name, 0)


def wait_for_window_gone(class_name, timeout=10.0):
    """True when no top-level window of the class exists, now or within timeout."""
    args = ["--wait-gone", "--class=" + class_name, "--timeout-ms=%d" % int(timeout * 1000)]
    return run_wine(win32_exe("dialog_robot"), args, timeout=timeout + 60).returncode == 0


def screenshot(path):
    """Saves the whole virtual screen as an image for a person to look at; True on success."""
    try:
        return subprocess.run(["import", "-window", "root", path], timeout=30,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              env=_wine_env()).returncode == 0 and os.path.isfile(path)
    except (OSError, subprocess.TimeoutExpired):
        return False


# ---------------------------------------------------------------------------------------------
# Record files of the support programs

def unescape(text):
    """Reverses the escaping of record values (\\\\, \\r, \\n, \\t, \\xHH)."""
    def repl(m):
        s = m.group(1)
        return {"\\": "\\", "r": "\r", "n": "\n", "t": "\t"}.get(s) or chr(int(s[1:], 16))
    return re.sub(r"\\(x[0-9a-fA-F]{2}|[\\rnt])", repl, text)


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("latin-1")


def text_lines(text):
    """Lines of an 8-bit text read as latin-1. Not str.splitlines(): that also splits at
    "\x85", the byte of "…" in code page 1252, and at other bytes of ANSI texts."""
    lines = [line[:-1] if line.endswith("\r") else line for line in text.split("\n")]
    return lines[:-1] if lines and lines[-1] == "" else lines


def _pairs(path):
    for line in text_lines(read_text(path)):
        key, sep, value = line.partition("=")
        if sep:
            yield key, value


class EngineRecord:
    """One run of the fake engine: how it was started and what it saw.

    cmdline, cwd, exe, token, atom_name: texts; atom_present: bool; atom_removed: bool or None
    (None without --remove-atom or without the atom); args: the command-line tokens after the
    program, quotes removed; env: {name: value} for each --env=NAME; files / dirs: names in
    the engine's own folder, sorted; complete: the record was written to its end.
    """

    def __init__(self):
        self.pid = None
        self.cmdline = self.cwd = self.exe = self.token = self.atom_name = ""
        self.atom_present, self.atom_removed, self.complete = False, None, False
        self.args, self.files, self.dirs, self.env = [], [], [], {}

    def arg_value(self, prefix):
        """The rest of the first argument that starts with prefix (e.g. "/OriginExe="), or None."""
        for a in self.args:
            if a.startswith(prefix):
                return a[len(prefix):]
        return None

    def __repr__(self):
        return "EngineRecord(%r)" % self.__dict__


def parse_engine_record(path):
    """All runs recorded in a fake-engine record file, oldest first."""
    records = []
    for key, raw in _pairs(path):
        value = unescape(raw)
        if key == "pid":
            records.append(EngineRecord())
            records[-1].pid = int(value)
            continue
        if not records:
            continue
        r = records[-1]
        if key in ("cmdline", "cwd", "exe", "token", "atom_name"):
            setattr(r, key, value)
        elif key == "atom_present":
            r.atom_present = value == "1"
        elif key == "atom_removed":
            r.atom_removed = value == "1"
        elif key == "arg":
            r.args.append(value)
        elif key == "env":
            name, _, v = raw.partition("=")
            r.env[name] = unescape(v)
        elif key == "file":
            r.files.append(value)
        elif key == "dir":
            r.dirs.append(value)
        elif key == "end":
            r.complete = True
    return records


def engine_record(path):
    """The one complete run in a record file (fails the test otherwise)."""
    records = parse_engine_record(path) if os.path.exists(path) else []
    if len(records) != 1 or not records[0].complete:
        raise AssertionError("expected one complete engine record in %s, found %r"
                             % (path, records))
    return records[0]


def read_record(path):
    """A key=value record file of a support program as {key: [values, oldest first]}."""
    record = {}
    if os.path.exists(path):
        for key, raw in _pairs(path):
            record.setdefault(key, []).append(unescape(raw))
    return record


class Product:
    """A running product.exe (see start_product): its program file, record file and process."""

    def __init__(self, exe, record, background):
        self.exe, self.record_path, self.background = exe, record, background

    def record(self):
        return read_record(self.record_path)

    def value(self, key, default=None):
        """The first value recorded under key."""
        return self.record().get(key, [default])[0]

    @property
    def pid(self):
        return int(self.value("pid", "0"))

    def running(self):
        return self.background.running()


def start_product(folder, args=(), name="product.exe", timeout=15.0):
    """Copies product.exe into folder under name, starts it with --record=<exe>.rec and args,
    and waits until its windows exist (ready=1); returns a Product."""
    os.makedirs(folder, exist_ok=True)
    exe = copy_exe("product", folder, name)
    record = exe + ".rec"
    background = start_background(exe, ["--record=" + wine_path(record)] + list(args))
    if not wait_for_file(record, timeout, contains="ready=1"):
        background.kill()
        raise AssertionError("%s did not get ready: %r" % (exe, read_record(record)))
    return Product(exe, record, background)


def _rect(text):
    return tuple(int(v) for v in text.split(","))


class Child:
    """A child window of a recorded box: cls, id, rect (in the box's client area), style,
    ex_style, text."""

    def __init__(self, raw):
        cls, cid, rect, style, ex_style, text = raw.split("|", 5)
        self.cls, self.id, self.rect = cls, int(cid), _rect(rect)
        self.style, self.ex_style, self.text = int(style, 16), int(ex_style, 16), unescape(text)

    def __repr__(self):
        return "Child(%s %r %r)" % (self.cls, self.text, self.rect)


class Box:
    """What the dialog robot saw of one box and what it did.

    title, text (of the RICHEDIT/EDIT child), edit_class, window (screen rect), client
    (client rect), style, ex_style, visible, children (Child, in z order), buttons (captions
    in creation order), focus (text of the focused child) and focus_class, actions (delivered
    script steps), replies (results of send steps), error, closed (the box went away after
    the script), seen_ms (from the robot's start), closed_ms (from seeing the box to its end),
    reads (the children as each "read" step found them: a list of lists of Child).
    """

    def __init__(self):
        self.title = self.text = self.edit_class = self.focus = self.focus_class = ""
        self.window = self.client = None
        self.style = self.ex_style = 0
        self.visible = self.closed = False
        self.children, self.buttons, self.actions, self.replies = [], [], [], []
        self.reads = []
        self.error = None
        self.seen_ms = self.closed_ms = None
        self.script = ""

    def child(self, text, cls="BUTTON"):
        for c in self.children:
            if c.text == text and c.cls.lower() == cls.lower():
                return c
        raise AssertionError("no %s child %r in %r" % (cls, text, self.children))

    def __repr__(self):
        return "Box(%r)" % self.__dict__


class RobotLog:
    """boxes: the Box records in order; result: "ok", "timeout" or "failed"."""

    def __init__(self, boxes, result):
        self.boxes, self.result = boxes, result


def _add_read(box, value):
    number, child = value.split("|", 1)
    while len(box.reads) < int(number):
        box.reads.append([])
    box.reads[int(number) - 1].append(Child(child))


def read_robot_log(path):
    """What the dialog robot wrote to its --out file (empty when it wrote nothing)."""
    boxes, result = [], None
    if not os.path.exists(path):
        return RobotLog(boxes, result)
    setters = {
        "title": lambda b, v: setattr(b, "title", unescape(v)),
        "text": lambda b, v: setattr(b, "text", unescape(v)),
        "edit_class": lambda b, v: setattr(b, "edit_class", v),
        "window": lambda b, v: setattr(b, "window", _rect(v)),
        "client": lambda b, v: setattr(b, "client", _rect(v)),
        "style": lambda b, v: setattr(b, "style", int(v, 16)),
        "exstyle": lambda b, v: setattr(b, "ex_style", int(v, 16)),
        "visible": lambda b, v: setattr(b, "visible", v == "1"),
        "child": lambda b, v: b.children.append(Child(v)),
        "read": _add_read,
        "button": lambda b, v: b.buttons.append(unescape(v)),
        "focus": lambda b, v: setattr(b, "focus", unescape(v)),
        "focus_class": lambda b, v: setattr(b, "focus_class", v),
        "script": lambda b, v: setattr(b, "script", unescape(v)),
        "action": lambda b, v: b.actions.append(unescape(v)),
        "reply": lambda b, v: b.replies.append(int(v)),
        "error": lambda b, v: setattr(b, "error", unescape(v)),
        "closed": lambda b, v: setattr(b, "closed", v == "1"),
        "seen_ms": lambda b, v: setattr(b, "seen_ms", int(v)),
        "closed_ms": lambda b, v: setattr(b, "closed_ms", int(v)),
    }
    for key, value in _pairs(path):
        if key == "box":
            boxes.append(Box())
        elif key == "result":
            result = value
        elif boxes and key in setters:
            setters[key](boxes[-1], value)
    return RobotLog(boxes, result)


def read_viewer_log(path):
    """The raw console stream the debug viewer received (pieces joined as they came)."""
    return read_text(path) if os.path.exists(path) else ""


def read_viewer_pieces(path):
    """Each piece the debug viewer received, in order (one message each)."""
    if not os.path.exists(path):
        return []
    return [unescape(line) for line in read_text(path).split("\n")[:-1]]


def viewer_lines(path):
    """The console lines in the viewer's stream, line ends (CR LF or LF) removed."""
    return read_viewer_log(path).splitlines()


# ---------------------------------------------------------------------------------------------
# Starting the support programs

def start_robot(out, script="wait", class_name=BOX_CLASS, count=None, timeout_ms=20000,
                extra=()):
    """Starts the dialog robot: it records and answers the next boxes of class_name.

    script: steps for one box separated by ",", boxes separated by ";" (the last script serves
    the remaining boxes when count is larger). Steps: button:CAPTION (WM_COMMAND as a click
    does), click:CAPTION (BM_CLICK), key:ENTER|ESCAPE|TAB|SPACE|LEFT|RIGHT|UP|DOWN|X (key down
    and up to the focused window), vk:N (a virtual key: a letter or a number), char:C (WM_CHAR),
    close (WM_CLOSE), post:MSG:W:L (PostMessage), send:MSG:W:L (SendMessage; the result goes
    to Box.replies), sleep:MS, wait (no answer; the robot waits for the box to go by itself),
    leave (stop here without waiting for the window to go). Any other last step waits up to
    5 s for the box to close (robot exit code 2 if it stays).
    The robot records a window once it is visible, has buttons and stayed unchanged for a few
    polls, or after --settle-ms (2000) for windows without buttons; pass it in extra.
    Read the result with read_robot_log(out) after Background.wait().
    """
    args = ["--out=" + wine_path(out), "--class=" + class_name, "--timeout-ms=%d" % timeout_ms,
            "--script=" + script]
    if count is not None:
        args.append("--count=%d" % count)
    return start_background(win32_exe("dialog_robot"), args + list(extra))


class DebugViewer:
    """A running debug viewer: stream (raw text), pieces (one line per message)."""

    def __init__(self, folder, name="viewer", timeout_ms=600000):
        self.stream = os.path.join(folder, name + ".log")
        self.pieces_file = os.path.join(folder, name + ".pieces")
        self.ready = os.path.join(folder, name + ".ready")
        self.stop_file = os.path.join(folder, name + ".stop")
        for p in (self.ready, self.stop_file):
            if os.path.exists(p):
                os.remove(p)
        self.process = start_background(win32_exe("debug_viewer"), [
            "--out=" + wine_path(self.stream), "--pieces=" + wine_path(self.pieces_file),
            "--ready-file=" + wine_path(self.ready), "--stop-file=" + wine_path(self.stop_file),
            "--timeout-ms=%d" % timeout_ms])
        if not wait_for_file(self.ready, 30):
            self.process.kill()
            raise AssertionError("the debug viewer did not start")

    def text(self):
        return read_viewer_log(self.stream)

    def pieces(self):
        return read_viewer_pieces(self.pieces_file)

    def lines(self):
        return viewer_lines(self.stream)

    def stop(self, timeout=30):
        """Asks the viewer to end through its stop file; returns its exit code."""
        with open(self.stop_file, "w"):
            pass
        return self.process.wait(timeout)


def start_viewer(folder, name="viewer", timeout_ms=600000):
    """Starts the debug viewer and waits until its window exists (so no text is lost)."""
    return DebugViewer(folder, name, timeout_ms)


def send_to_viewer(*texts, escaped=False):
    """Hands texts to a running viewer the way the program's console does; returns exit code."""
    flag = "--send-escaped=" if escaped else "--send="
    return run_wine(win32_exe("debug_viewer"), [flag + t for t in texts]).returncode


# ---------------------------------------------------------------------------------------------
# Test case base

class E2ETestCase(unittest.TestCase):
    """Gives each test an empty scratch folder (self.scratch) and cleans up after it:
    background programs are killed and the images named in self.leftover_images (program
    file names such as "setup.exe") are ended with taskkill."""

    def setUp(self):
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0] or "e2e"
        self.scratch = scratch_dir("%s/%s.%s" % (script, type(self).__name__,
                                                 self._testMethodName))
        self.leftover_images = []
        self.addCleanup(lambda: stop_all(self.leftover_images))

    def path(self, *names):
        return os.path.join(self.scratch, *names)

    def shot(self, name="screen.png"):
        """A screenshot into the scratch folder, for a person to look at; returns its path."""
        path = self.path(name)
        screenshot(path)
        return path
