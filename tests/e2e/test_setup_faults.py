"""Setups that go wrong or are declined: the temp-drive question, a damaged chunk, and chunk
names that point outside the workspace."""

import os
import random
import re

import ondrix_e2e as e2e
from setup_e2e import EXIT_DECLINED, EXIT_FAILED, SetupCase, flip_bytes


class TempDriveQuestion(SetupCase):
    def test_confirm_temp_drive_asks_and_no_extracts_nothing(self):
        setup = self.build("fake_engine.exe*", ["--confirm-temp-drive"])
        robot = self.robot("button:&No")
        result = self.run_setup(setup)
        box = self.boxes(robot)[0]
        drive = e2e.wine_temp_dir()  # the question names the workspace's drive
        self.assertIn("Ondrix will extract files to your Temp Drive (C:)", box.text)
        self.assertRegex(box.text, r"Estimated space required on your Temp drive is:\s+"
                                   r"\d+\.\d\d\d MB")
        self.assertRegex(box.text, r"Free space available on your Temp drive is:\s+\d+\.\d MB")
        self.assertIn("Continue with Setup?", box.text)
        self.assertEqual(box.title, "Confirm")
        self.assertEqual(result.returncode, EXIT_DECLINED)
        self.assert_no_engine()
        self.assertTrue(os.path.isdir(drive))
        self.assertFalse(os.path.exists(self.workspace(setup)))

    def test_confirm_temp_drive_yes_goes_on(self):
        setup = self.build("fake_engine.exe* --exit=2", ["--confirm-temp-drive"])
        robot = self.robot("button:&Yes")
        self.assertEqual(self.run_setup(setup).returncode, 2)
        self.assertEqual(len(self.boxes(robot)), 1)
        self.assertEqual(self.engine().files, ["fake_engine.exe", "readme.txt"])


def chunk_of(setup, name):
    """(offset, length, form) of the chunk holding the file name, as ondrix-pack lists it."""
    listing = e2e.run_pack(["list", setup]).stdout
    m = re.search(r"^chunk \d+ \(volume 1, offset (\d+), length (-?\d+), ([a-z, ]+)\): %s,"
                  % re.escape(name), listing, re.M)
    assert m, "no chunk of %s in:\n%s" % (name, listing)
    return int(m.group(1)), int(m.group(2)), m.group(3)


class DamagedPackage(SetupCase):
    """A setup file damaged after the build, in a compressed chunk or in one of stored blocks
    (data that does not compress): the stub notices it by the chunk's Adler-32 and starts
    nothing. Packages this large carry no package checksum: only the chunks can tell."""

    def setUp(self):
        super().setUp()
        with open(os.path.join(self.files, "words.txt"), "w") as f:
            f.write(" ".join("word%d" % (i * 7919 % 1000) for i in range(60000)))
        with open(os.path.join(self.files, "noise.bin"), "wb") as f:
            f.write(random.Random(13).randbytes(200 * 1024))

    # (file, build options, where in the chunk body: zlib header 2 bytes, block header 5)
    CASES = [("words.txt", ["--level", "6"], lambda length: length // 2),
             ("noise.bin", [], lambda length: 2 + 5 + 64),
             ("noise.bin", ["--level", "0"], lambda length: length - 4 - 100)]

    def test_a_damaged_chunk_shows_the_error_and_starts_nothing(self):
        for name, options, where in self.CASES:
            with self.subTest(file=name, options=options):
                setup = self.build("fake_engine.exe*", options)
                offset, length, form = chunk_of(setup, name)
                self.assertEqual(form, "zlib, checked")
                flip_bytes(setup, offset + 4 + where(length), 1)
                robot = self.robot("button:&OK")
                result = self.run_setup(setup)
                boxes = self.boxes(robot)
                self.assertEqual(len(boxes), 1)
                self.assertIn("Bad CRC!", boxes[0].text)
                self.assertEqual(boxes[0].title, "Error")
                self.assertEqual(result.returncode, EXIT_FAILED)
                self.assert_no_engine()
                self.assertFalse(os.path.exists(self.workspace(setup)))
                verify = e2e.run_pack(["verify", setup], check=False)
                self.assertEqual(verify.returncode, 1)
                self.assertIn("(volume 1, offset %d) of \"%s\" is damaged" % (offset, name),
                              verify.stdout)


class EscapingNames(SetupCase):
    """Raw stored chunks (--raw-store, which carry no check) are edited after the build: the
    builder itself refuses such names. The stub still reads such packages."""

    NAMES = [("aaaescape1.txt", "..\\escape1.txt"),
             ("bbbbbbbbbescape2.txt", "..\\..\\..\\escape2.txt"),
             ("cccescape3.txt", "C:\\escape3.txt")]

    def test_names_outside_the_workspace_are_not_written(self):
        for planned, _ in self.NAMES:
            with open(os.path.join(self.files, planned), "w") as f:
                f.write("outside!")
        setup = self.build("fake_engine.exe* --exit=6", ["--level", "0", "--raw-store"])
        with open(setup, "rb") as f:
            data = f.read()
        for planned, bad in self.NAMES:
            self.assertEqual(len(planned), len(bad))
            needle = b"|" + planned.encode() + b"|"
            self.assertEqual(data.count(needle), 1, planned)
            data = data.replace(needle, b"|" + bad.encode() + b"|")
        with open(setup, "wb") as f:
            f.write(data)
        temp = e2e.wine_temp_dir()
        targets = [os.path.join(temp, "escape1.txt"),
                   os.path.join(os.path.dirname(os.path.dirname(temp)), "escape2.txt"),
                   e2e.linux_path("C:\\escape3.txt")]
        for t in targets:
            if os.path.exists(t):
                os.remove(t)
        robot = self.robot("button:&OK")
        result = self.run_setup(setup)
        boxes = self.boxes(robot)
        self.assertEqual(len(boxes), 1)  # the first failure only
        self.assertIn("escape1.txt", boxes[0].text)
        self.assertIn("Unable to save Extracted File!", boxes[0].text)
        self.assertIn("Data Size:", boxes[0].text)
        self.assertEqual(result.returncode, 6)  # the rest of the package still ran
        self.assertEqual(self.engine().files, ["fake_engine.exe", "readme.txt"])
        for t in targets:
            self.assertFalse(os.path.exists(t), t)


if __name__ == "__main__":
    e2e.main()
