#!/usr/bin/env python3
"""The agent's downloads against the local test server (tests/support/http_server.py): the
information file over HTTP and the eligibility chain on it, an update over HTTP replacing a
stale copy, and test mode, which never touches the network. Drives DownloadFileAU through the
agent_probe program; nothing talks to any address but 127.0.0.1."""
import os
import re

import ondrix_e2e as e2e

IDENTITY = "product-9"


class AgentDownloadsTest(e2e.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server = e2e.LocalServer(self.scratch)
        self.addCleanup(self.server.stop)
        self.www, self.base = self.server.root, self.server.url
        self.folder = self.path("agent")
        os.makedirs(self.folder)
        self.agent = self.setup_file("ProductAgent.exe", IDENTITY)
        self.probe_exe = e2e.copy_exe("agent_probe", self.scratch)

    def setup_file(self, name, identity):
        engine = self.path("Engine.exe")
        self.write(engine, b"engine")
        out = self.path(name)
        e2e.build_setup(out, [engine], "Engine.exe*", [
            "--identity", identity, "--update-url", self.base, "--info-file", "Product.info",
            "--agent-name", "ProductAgent.exe", "--level", "0"])
        return out

    def write(self, path, data):
        with open(path, "wb") as f:
            f.write(data)
        return data

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def probe(self, *args, cwd=None):
        result = self.path("result.txt")
        if os.path.exists(result):
            os.remove(result)
        done = e2e.run_wine(self.probe_exe, ["--result=" + e2e.wine_path(result),
                                             "--agent=" + e2e.wine_path(self.agent),
                                             "--folder=" + e2e.wine_path(self.folder)] +
                            list(args), timeout=120, cwd=cwd)
        self.assertEqual(done.returncode, 0, "agent_probe %s" % " ".join(args))
        values = {}
        with open(result, encoding="latin-1") as f:
            for line in f.read().splitlines():
                key, _, value = line.partition("=")
                values[key] = e2e.unescape(value)
        self.assertEqual(values.get("end"), "1")
        return values

    def agent_file(self, name):
        return os.path.join(self.folder, name)

    def test_info_file_over_http_and_the_chain_on_it(self):
        update = self.write(os.path.join(self.www, "Update.exe"), os.urandom(3000))
        info = self.write(os.path.join(self.www, "Product.info"), (
            "[NewSetup]\r\nDownloadURL_UPDATE=%s\r\nNameOfUpdateFile=Update.exe\r\n"
            "SizeOfUpdateFile=%d\r\nVersionNew=101\r\nStamp=2\r\n" %
            (self.base, len(update) + 99)).encode())
        self.write(self.agent_file("Product.original"),
                   b"[OriginalSetup]\r\nVersionOriginal=100\r\nStamp=1\r\n")
        viewer = e2e.start_viewer(self.scratch)
        r = self.probe("--chain", "--log")
        self.assertEqual((r["ok"], r["error"], r["stage"], r["reason"]), ("1", "", "6", "OK"))
        self.assertEqual(self.read(self.agent_file("Product.info")), info)
        viewer.stop()
        console = viewer.lines()
        self.assertTrue(any(l.endswith(" DownloadFileAU: %s\\Product.info" % self.base)
                            for l in console), console)
        self.assertIn(" GetOkToPerformAU=6", console)
        with open(self.path("X_agent_probe.log"), encoding="latin-1") as f:
            log = f.read()
        self.assertIn("   Download START: %s\\Product.info\n" % self.base, log)
        self.assertIn("   Download END:   %s/Product.info\n" % self.base, log)
        self.assertIn("   GetOkToPerformAU = 6 - OK\n", log)

    def test_links_at_the_info_file_and_the_log_are_never_written_through(self):
        info = self.write(os.path.join(self.www, "Product.info"),
                          b"[NewSetup]\r\nVersionNew=101\r\nStamp=2\r\n")
        self.write(self.agent_file("Product.original"),
                   b"[OriginalSetup]\r\nVersionOriginal=100\r\nStamp=1\r\n")
        # A symbolic link at the information file's name, and a second name of somebody else's
        # file at the log's (Wine reports a Unix link to a file as the file itself, so the
        # log's refusal of a link shows only on Windows; its refusal of a second name shows
        # here).
        for name in ("info", "log"):
            self.write(self.path("victim_" + name), b"not the agent's")
        os.symlink(self.path("victim_info"), self.agent_file("Product.info"))
        os.link(self.path("victim_log"), self.path("X_agent_probe.log"))
        r = self.probe("--chain", "--log")
        self.assertEqual((r["ok"], r["error"]), ("1", ""))
        for name in ("info", "log"):
            self.assertEqual(self.read(self.path("victim_" + name)), b"not the agent's", name)
        # The information file is replaced by a file of its own; the log is left as it is.
        self.assertFalse(os.path.islink(self.agent_file("Product.info")))
        self.assertEqual(self.read(self.agent_file("Product.info")), info)
        self.assertEqual(sorted(os.listdir(self.folder)), ["Product.info", "Product.original"])
        # A log of its own is written as before.
        os.remove(self.path("X_agent_probe.log"))
        self.probe("--chain", "--log")
        with open(self.path("X_agent_probe.log"), encoding="latin-1") as f:
            self.assertIn("   GetOkToPerformAU = ", f.read())

    def test_error_page_is_no_info_file(self):
        self.write(self.agent_file("Product.info"), b"[NewSetup]\r\nVersionNew=7\r\n")
        r = self.probe("--chain", "--location=%s/missing" % self.base)
        self.assertEqual(r["ok"], "0")
        self.assertEqual(r["error"], "404 File Not Found: %s/missing/Product.info" % self.base)
        self.assertEqual((r["stage"], r["reason"]), ("0", "Error downloading .INFO file"))
        # What came is what the next reader finds: no trace of the earlier offer.
        self.assertNotIn(b"VersionNew", self.read(self.agent_file("Product.info")))

    def test_empty_location_fetches_nothing_from_the_drive_root(self):
        # An empty location once made the source "\Product.info": a file at the root of the
        # current drive (here C:, the probe's current folder lies on it) was taken for the
        # information file. Now nothing is fetched and the reason is named.
        drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        for name in ("Product.info", "Update.exe"):
            planted = os.path.join(drive_c, name)
            self.write(planted, b"[NewSetup]\r\nVersionNew=999\r\n")
            self.addCleanup(os.remove, planted)
        cwd = os.path.join(drive_c, "windows")
        cases = [
            (["--test-mode-url="],
             "No download location: test mode is on and TestModeURL is empty"),
            (["--location="], "No download location: UpdateUrl is empty"),
            (["--location=", "--kind=2", "--name=Update.exe"],
             "No download location: DownloadURL_UPDATE is empty"),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                r = self.probe(*args, cwd=cwd)
                self.assertEqual((r["ok"], r["error"]), ("0", error))
                for name in ("Product.info", "Update.exe"):
                    self.assertFalse(os.path.exists(self.agent_file(name)), name)

    def test_update_over_http_goes_to_the_download_folder_only(self):
        update = self.read(self.setup_file("Built.exe", IDENTITY))
        self.write(os.path.join(self.www, "Update.exe"), update)
        product = self.write(self.agent_file("Update.exe"), b"a file of the product's own")
        kept = self.path("kept.exe")
        # The offered name climbs out of the agent's folder; only its file name is asked for,
        # and nothing beside the agent takes that name.
        r = self.probe("--kind=2", "--name=..\\Update.exe", "--location=" + self.base,
                       "--keep=" + e2e.wine_path(kept))
        self.assertEqual((r["result"], r["ok"], r["error"]), ("fetched", "1", ""))
        self.assertEqual(self.read(kept), update)
        self.assertEqual(self.read(self.agent_file("Update.exe")), product)
        self.assertFalse(os.path.exists(self.path("Update.exe")))
        self.assertEqual(os.listdir(self.folder), ["Update.exe"])

    def test_missing_update_is_refused_by_its_status(self):
        # The server answers 404 with a page of its own: nothing of it is kept, nor the stale
        # copy the agent had before, and, since the download was announced, the agent tells
        # that it could not download from the web.
        old = self.write(self.agent_file("Update.exe"),
                         self.read(self.setup_file("Old.exe", IDENTITY)))
        self.write(self.agent_file("Product.info"),
                   b"[NewSetup]\r\nRequestConfirmationBeforeDownload=1\r\n")
        robot_log = self.path("robot.txt")
        robot = e2e.start_robot(robot_log, "key:ESCAPE", count=1)
        r = self.probe("--kind=2", "--name=Update.exe", "--location=" + self.base)
        robot.wait(timeout=30)
        self.assertEqual(r["ok"], "0")
        self.assertEqual(r["error"], "404 File Not Found: %s/Update.exe" % self.base)
        self.assertEqual(r["result"], "failed")
        self.assertEqual(self.read(self.agent_file("Update.exe")), old)
        boxes = e2e.read_robot_log(robot_log).boxes
        self.assertEqual(len(boxes), 1)
        # A mode 0 box heads its text with the caption.
        self.assertRegex(boxes[0].text, r"^ATTENTION\s+%s/Update\.exe\s+Unable to Download "
                         r"File!\s*$" % re.escape(self.base))

    def test_error_page_in_place_of_the_update_is_refused(self):
        # The server answers "200 OK" with its error page, which is no package of ours: the
        # agent says so in an error box and keeps nothing of it.
        location = self.base + "/page?mode=errorpage&x="
        robot_log = self.path("robot.txt")
        robot = e2e.start_robot(robot_log, "key:ESCAPE", count=1)
        r = self.probe("--kind=2", "--name=Update.exe", "--location=" + location)
        robot.wait(timeout=30)
        self.assertEqual(r["ok"], "0")
        self.assertTrue(r["error"].startswith("<B>404 File Not Found...</B>"), r["error"])
        self.assertEqual(r["result"], "rejected")
        self.assertFalse(os.path.exists(self.agent_file("Update.exe")))
        boxes = e2e.read_robot_log(robot_log).boxes
        self.assertEqual(len(boxes), 1)
        self.assertIn("404 File Not Found...", boxes[0].text)

    def test_test_mode_without_info_file_asks_no_server(self):
        empty = self.path("testlocation")
        os.makedirs(empty)
        self.write(self.agent_file("Product.info"), b"[NewSetup]\r\nVersionNew=7\r\n")
        self.write(self.agent_file("Product.original"), b"[OriginalSetup]\r\nVersionOriginal=1\r\n")
        r = self.probe("--chain", "--test-mode-url=" + e2e.wine_path(empty))
        self.assertEqual((r["ok"], r["error"], r["stage"], r["reason"]),
                         ("0", "", "0", "Error downloading .INFO file"))
        self.assertEqual(self.read(self.agent_file("Product.info")), b"")
        self.assertEqual(self.server.requests(), [])


if __name__ == "__main__":
    e2e.main()
