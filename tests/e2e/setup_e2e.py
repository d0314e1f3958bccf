"""Shared pieces of the setup-flow scenarios: a folder of files with the fake engine, setups
built from it, runs with the engine's record, the workspace a run uses, volume sets, and
byte-level edits of built packages."""

import ntpath
import os
import re
import struct
import subprocess
import time

import ondrix_e2e as e2e

# Exit codes of runs that start no engine, as Linux sees them (the low 8 bits).
EXIT_DECLINED = 1602 % 256
EXIT_FAILED = 1603 % 256

TRAILER_BYTES = 74
SPAN_DISK_KEY = r"HKCU\Software\Melkorin\Ondrix\SpanDisk"


def dos_time_word(path):
    """The low word of a file's packed local modification time: the workspace's number."""
    t = time.localtime(os.stat(path).st_mtime)
    return (t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2)


def volume_sizes(setup):
    """[(file name, size)] of a built set, as ondrix-pack lists them."""
    out = e2e.run_pack(["list", setup]).stdout
    return [(m.group(1), int(m.group(2)))
            for m in re.finditer(r"^volume \d+: (\S+), (\d+) bytes", out, re.M)]


def flip_bytes(path, offset, count=2):
    with open(path, "r+b") as f:
        f.seek(offset)
        data = bytearray(f.read(count))
        f.seek(offset)
        f.write(bytes(b ^ 0x5A for b in data))


def reg(*args):
    subprocess.run(["wine", "reg"] + list(args), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60, check=False)


def reg_value(key, name):
    """(type, data) of a registry value, or None when it is missing."""
    out = subprocess.run(["wine", "reg", "query", key, "/v", name], capture_output=True,
                         timeout=60).stdout.decode("latin-1")
    m = re.search(r"^\s+%s\s+(REG_\w+)\s+(.*?)\r?$" % re.escape(name), out, re.M | re.I)
    return (m.group(1), m.group(2)) if m else None


class SetupCase(e2e.E2ETestCase):
    """A folder "files" holding fake_engine.exe and readme.txt, and helpers around it."""

    def setUp(self):
        super().setUp()
        self.files = self.path("files")
        os.makedirs(self.files)
        e2e.copy_exe("fake_engine", self.files)
        with open(os.path.join(self.files, "readme.txt"), "w") as f:
            f.write("Read me.\n")
        self.record = self.path("engine-record.txt")
        self.leftover_images += ["fake_engine.exe", "setup.exe", "Y_setup.exe"]

    def inputs(self):
        return [os.path.join(self.files, n) for n in sorted(os.listdir(self.files))]

    def build(self, launch="fake_engine.exe*", extra=(), name="setup.exe", inputs=None):
        out = self.path(name)
        e2e.build_setup(out, inputs or self.inputs(), launch, extra)
        return out

    def env(self):
        return {e2e.ENGINE_RECORD_VAR: e2e.wine_path(self.record)}

    def run_setup(self, setup, args=(), timeout=120):
        return e2e.run_wine(setup, args, env=self.env(), timeout=timeout, cwd=self.scratch)

    def start_setup(self, setup, args=()):
        return e2e.start_background(setup, args, env=self.env(), cwd=self.scratch)

    def robot(self, script, count=None, timeout_ms=60000):
        out = self.path("robot-%d.txt" % len(os.listdir(self.scratch)))
        return out, e2e.start_robot(out, script, count=count, timeout_ms=timeout_ms)

    def boxes(self, robot):
        out, process = robot
        process.wait(90)
        return e2e.read_robot_log(out).boxes

    def workspace(self, setup):
        """Linux path of the workspace a run of this setup file uses."""
        return os.path.join(e2e.wine_temp_dir(), "SETUP_%d" % dos_time_word(setup))

    def engine(self):
        return e2e.engine_record(self.record)

    def assert_no_engine(self):
        self.assertFalse(os.path.exists(self.record), "the engine was started")

    def assert_engine_in_workspace(self, rec, setup):
        folder = ntpath.dirname(rec.exe)
        usual = "SETUP_%d" % dos_time_word(setup)
        name = ntpath.basename(folder)
        # The usual name, or a fresh one beside it when a leftover holds it (a killed run of an
        # earlier test in the same two seconds: elevated under Wine, every folder reads back as
        # the user's, so no leftover can be proven ours and reclaimed).
        if name != usual:
            self.assertRegex(name, r"^%s_[0-9a-f]{8}$" % usual)
            self.assertTrue(os.path.isdir(self.workspace(setup)), "%s was free" % usual)
        self.assertEqual(os.path.normcase(os.path.dirname(e2e.linux_path(folder))),
                         os.path.normcase(os.path.dirname(self.workspace(setup))))
        return folder

    def volume_set(self, launch="fake_engine.exe*", extra=()):
        """A three-volume set whose last volume is small enough to carry a checksum: the stub
        and the engine, then random data that fills the second volume and spills a little."""
        stub = os.path.getsize(e2e.win32_exe("stub"))
        engine = os.path.getsize(os.path.join(self.files, "fake_engine.exe"))
        volume = stub + engine + 65536
        data = os.path.join(self.files, "data.bin")

        def build(size):
            with open(data, "wb") as f:
                f.write(os.urandom(size))
            setup = self.build(launch, ["--volume-size", str(volume), "--chunk-size", "16K"]
                               + list(extra))
            return setup, volume_sizes(setup)

        setup, sizes = build(2 * volume)
        beyond_second = sum(size for _, size in sizes[2:])
        setup, sizes = build(2 * volume - beyond_second + 24 * 1024)
        self.assertEqual(len(sizes), 3, sizes)
        self.assertLess(sizes[2][1], 51200, sizes)
        return setup, [self.path(name) for name, _ in sizes]
