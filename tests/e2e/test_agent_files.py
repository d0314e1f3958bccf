"""The INI writers and reader of agent_files.py, which the agent scenarios build on. Plain
python: nothing here runs under Wine."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent_files  # noqa: E402


class AgentFilesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="ox_agent_files_")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_settings_name(self):
        cases = [("Product.info", "Product.original"), ("Product.x.info", "Product.original"),
                 ("C:\\dir\\Product.info", "Product.original"), ("Noext", "Noext.original"),
                 ("Product.ORIGINAL", "Product.ORIGINAL")]
        for name, expected in cases:
            self.assertEqual(agent_files.settings_name(name), expected, name)

    def test_bytes_written(self):
        path = agent_files.write_settings(self.folder, "Product.info", {
            "OriginalSetup": {"VersionOriginal": 100, "ProbeSecondsInterval": -1},
            "AutoUpdate": {"s21": "Caf\xe9 <B>up to date</B>", "On": True, "Off": False}})
        self.assertEqual(path, os.path.join(self.folder, "Product.original"))
        with open(path, "rb") as f:
            self.assertEqual(f.read(), b"[OriginalSetup]\r\nVersionOriginal=100\r\n"
                             b"ProbeSecondsInterval=-1\r\n[AutoUpdate]\r\n"
                             b"s21=Caf\xe9 <B>up to date</B>\r\nOn=1\r\nOff=0\r\n")

    def test_line_breaks_in_values_are_refused(self):
        with self.assertRaises(ValueError):
            agent_files.write_info(self.folder, "Product.info", {"NewSetup": {"A": "x\ny"}})

    def test_reader_follows_windows_lookups(self):
        path = os.path.join(self.folder, "Product.original")
        with open(path, "wb") as f:
            f.write(b"; comment\r\n[OriginalSetup]\r\n ProbeSecondsLast = 3818620800 \r\n"
                    b"__ProbeSecondsLast=01-JAN-2021 00:00:00\r\nStamp=1\r\nstamp=2\r\n"
                    b"[msgbox]\nFontName=Caf\xe9\n")
        self.assertEqual(agent_files.read_key(path, "originalsetup", "PROBESECONDSLAST"),
                         "3818620800")
        self.assertEqual(agent_files.read_key(path, "OriginalSetup", "__ProbeSecondsLast"),
                         "01-JAN-2021 00:00:00")
        self.assertEqual(agent_files.read_key(path, "OriginalSetup", "Stamp"), "1")
        self.assertEqual(agent_files.read_key(path, "MsgBox", "FontName"), "Caf\xe9")
        self.assertIsNone(agent_files.read_key(path, "MsgBox", "Missing"))
        self.assertEqual(agent_files.read_key(path + ".none", "A", "B", "d"), "d")

    def test_round_trip(self):
        sections = {"NewSetup": {"ValidVersions": "100, 101", "VersionNew": 101},
                    "General": {"AutoInform": "01"}}
        path = agent_files.write_info(self.folder, "Product.info", sections)
        self.assertEqual(agent_files.read_ini(path),
                         {"newsetup": {"validversions": "100, 101", "versionnew": "101"},
                          "general": {"autoinform": "01"}})


if __name__ == "__main__":
    unittest.main(verbosity=2)
