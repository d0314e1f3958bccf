"""A setup built on Linux from UTF-8 texts and names shows them right under Windows: the
German status texts in the status window, and "café.txt" under that name in the engine's
folder."""

import os

import ondrix_e2e as e2e
from setup_e2e import SetupCase

# "…" is 0x85 in code page 1252: read as latin-1 that is U+0085, a line end to Python's
# splitlines(), which the record reader therefore does not use.
GERMAN = {"s0": "Größe", "s1": "Dateien werden entpackt – bitte warten…"}


def german_user(folder):
    """Environment of a Windows user whose language is German.

    Wine takes the user's locale from LC_ALL, and the file system's character set from
    glibc's locale of that name: without a German glibc locale it falls back to ASCII and
    cannot create "café.txt". A German name for glibc's own C.utf8 data (through LOCPATH)
    gives both: a German user and UTF-8 file names.
    """
    bases = [b for b in ("/usr/lib/locale/C.utf8", "/usr/lib/locale/C.UTF-8")
             if os.path.isdir(b)]
    if not bases:
        raise AssertionError("glibc's C.utf8 locale is missing (package libc-bin)")
    base = bases[0]
    locales = os.path.join(folder, "locales")
    os.makedirs(locales, exist_ok=True)
    os.symlink(base, os.path.join(locales, "de_DE.UTF-8"))
    return {"LOCPATH": locales, "LC_ALL": "de_DE.UTF-8"}


def ansi(text):
    """A text the support programs recorded as 8-bit ANSI (code page 1252), read as such."""
    return text.encode("latin-1").decode("cp1252")


class Utf8Setup(SetupCase):
    def setUp(self):
        super().setUp()
        with open(os.path.join(self.files, "café.txt"), "w", encoding="utf-8") as f:
            f.write("Kaffee\n")
        self.language = self.path("german.txt")
        with open(self.language, "w", encoding="utf-8") as f:
            f.write("German\n" + "".join("%s=%s\n" % kv for kv in GERMAN.items()))

    def test_german_texts_and_non_ascii_name_arrive_in_code_page_1252(self):
        go = self.path("go")
        setup = self.build("fake_engine.exe* --wait-file=" + e2e.wine_path(go),
                           ["--language", self.language])
        # The user's language decides the section: German here.
        german = dict(self.env(), **german_user(self.scratch))
        run = e2e.start_background(setup, env=german, cwd=self.scratch)
        self.assertTrue(e2e.wait_for_file(self.record, 60, contains="end=1"), "no engine")
        out = self.path("window.txt")
        robot = e2e.start_background(
            e2e.win32_exe("dialog_robot"),
            ["--out=" + e2e.wine_path(out), "--class=" + e2e.wine_path(setup),
             "--timeout-ms=20000", "--script=leave", "--settle-ms=100"], env=german)
        robot.wait(60)
        open(go, "w").close()

        self.assertEqual(run.wait(60), 0)
        self.assertIn("café.txt", self.engine().files)
        boxes = e2e.read_robot_log(out).boxes
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(ansi(boxes[0].title), GERMAN["s0"])
        self.assertIn(GERMAN["s1"], [ansi(c.text) for c in boxes[0].children])


class WindowsBuilder(e2e.E2ETestCase):
    def test_arguments_and_folders_outside_the_ansi_code_page(self):
        # Wine's ANSI code page here is 1252: neither the Cyrillic path of the language file
        # nor the Japanese file name survives the narrow calls.
        folder = self.path("in")
        os.makedirs(folder)
        e2e.copy_exe("fake_engine", folder)
        with open(os.path.join(folder, "日本語.txt"), "w") as f:
            f.write("nihongo\n")
        language = self.path("язык", "русский.txt")
        os.makedirs(os.path.dirname(language))
        with open(language, "w", encoding="utf-8") as f:
            f.write("Russian\nCharset=204\ns1=Распаковка файлов...\n")
        setup = self.path("setup.exe")

        built = e2e.run_wine(e2e.win32_exe("ondrix-pack"), [
            "build", "--stub", e2e.win32_exe("stub"), "-o", e2e.wine_path(setup),
            "--launch", "fake_engine.exe*", "--codepage", "932", "--language",
            e2e.wine_path(language), e2e.wine_path(folder)], timeout=60)

        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        listing = e2e.run_pack(["list", "--texts", "--codepage", "932", setup]).stdout
        listing = listing.encode("latin-1").decode("utf-8")
        self.assertIn("    s1=Распаковка файлов...\n", listing)
        self.assertIn("): 日本語.txt, ", listing)


if __name__ == "__main__":
    e2e.main()
