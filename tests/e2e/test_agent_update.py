"""A whole unattended update under Wine: the agent copy of an installed product probes the local
HTTP server, finds version 101, downloads the update setup, closes the running product,
installs the update through the fake engine, records the new version, starts the product again
and restarts the plain agent in its place. An update of another vendor is refused. Nothing
talks to any address but 127.0.0.1."""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent_e2e as ag  # noqa: E402
import agent_files  # noqa: E402
import ondrix_e2e as e2e  # noqa: E402
import test_signed_downloads as signing  # noqa: E402

UPDATE = "Update.exe"
PRODUCT_CLASS = "OndrixProduct"


class AgentUpdateTest(ag.AgentTestCase):
    def setUp(self):
        super().setUp()
        self.leftover_images.append("product.exe")
        self.product_exe = os.path.join(self.folder, "product.exe")
        self.record = self.path("engine.txt")
        self.viewer = e2e.start_viewer(self.scratch)
        self.addCleanup(self.viewer.stop)

    def offer(self, identity, signer=None):
        """The update setup (its engine records and takes over) and the information file."""
        engine = e2e.copy_exe("fake_engine", self.scratch, "engine.exe")
        update = os.path.join(self.server.root, UPDATE)
        e2e.build_setup(update, [engine], "engine.exe* --remove-atom --exit=0",
                        ["--identity", identity])
        if signer:
            signing.sign(update, signer)
        agent_files.write_info(self.server.root, ag.INFO, {
            "NewSetup": {"DownloadURL_UPDATE": self.server.url, "NameOfUpdateFile": UPDATE,
                         "SizeOfUpdateFile": os.path.getsize(update), "VersionNew": 101,
                         "Stamp": 7, "ShutDownMethod": "Using WM_CLOSE", "RestartProcess": True,
                         "RunningProcess": ag.c_path(self.product_exe),
                         "ProgramName": "Product"}})

    def install(self, signer=None):
        """The installed product (running) and its agent with the settings file; returns the
        product's record file and the agent copy."""
        e2e.copy_exe("product", self.folder)
        record = self.product_exe + ".rec"
        e2e.start_background(ag.c_path(self.product_exe), ["--record=" + e2e.wine_path(record)])
        self.assertTrue(e2e.wait_for_file(record, 15, contains="ready=1"), "no product")
        ag.write_settings(self.folder, {"ProbeSecondsInterval": 0})
        agent = ag.make_agent(os.path.join(self.folder, ag.AGENT), self.server.url)
        if signer:
            signing.sign(agent, signer)
        copy = os.path.join(self.folder, ag.COPY)
        with open(agent, "rb") as src, open(copy, "wb") as dst:
            dst.write(src.read())
        return record, copy

    def start_copy(self, copy):
        e2e.start_background(ag.c_path(copy), [],
                             env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(self.record)})
        self.assertTrue(e2e.wait_for_window(ag.COPY_CLASS, 15), "the copy has no window")

    def started_lines(self, exe):
        """Console start lines of the given program file: their command tails."""
        found = []
        for line in self.viewer.lines():
            m = re.match(r'^\d+ ==== STUB START ====> "[^"]*\\%s" ?(.*)<$' % re.escape(exe), line)
            if m:
                found.append(m.group(1))
        return found

    def test_unattended_update_installs_restarts_the_product_and_the_agent(self):
        self.offer(ag.IDENTITY)
        product, copy = self.install()
        self.start_copy(copy)

        self.assertTrue(e2e.wait_until(lambda: self.started_lines(ag.AGENT), 40, 0.2),
                        self.viewer.lines()[-20:])
        # The product was asked to close and ended, the engine got the update's parameters.
        closed = e2e.read_record(product)
        self.assertEqual(closed.get("close"), ["15,255"], closed)
        self.assertEqual(closed.get("end"), ["1"])
        record = e2e.engine_record(self.record)
        self.assertEqual(record.arg_value("/OriginalInfoFile="),
                         ag.c_path(os.path.join(self.folder, ag.INFO)))
        self.assertIn("/AutoUpdateProg", record.args)
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "101")
        self.assertEqual(ag.settings_key(self.folder, "Stamp"), "7")
        # The plain agent replaces the copy, with the override list handed on.
        self.assertEqual(self.started_lines(ag.AGENT),
                         ["/_ZZ=99 /WAIT=10 /TRANSIENT=|255|255|255|255|255|255|255|255|"])
        old = ag.copy_pid(self.viewer)
        self.assertTrue(e2e.wait_until(lambda: any(
            line.startswith(old + " ==== STUB END") for line in self.viewer.lines()), 15),
            "the old copy still runs")
        self.assertIsNotNone(ag.settings_key(self.folder, "ReAskSecondsLast"))
        self.assertTrue(e2e.wait_for_window(PRODUCT_CLASS, 15), "the product was not restarted")
        self.assertFalse(os.path.exists(os.path.join(self.folder, UPDATE)), "update kept")

    def test_update_driven_only_by_files_the_builder_wrote(self):
        engine = e2e.copy_exe("fake_engine", self.scratch, "engine.exe")
        update = os.path.join(self.server.root, UPDATE)
        e2e.build_setup(update, [engine], "engine.exe* --remove-atom --exit=0",
                        ["--identity", ag.IDENTITY])
        e2e.copy_exe("product", self.folder)
        product = self.product_exe + ".rec"
        e2e.start_background(ag.c_path(self.product_exe), ["--record=" + e2e.wine_path(product)])
        self.assertTrue(e2e.wait_for_file(product, 15, contains="ready=1"), "no product")
        agent = ag.make_agent(os.path.join(self.folder, ag.AGENT), self.server.url)
        settings = ag.pack_settings(self.folder, agent, 100, "--target-dir",
                                    ag.c_path(self.folder), "--program-name", "Product")
        info = ag.pack_info(self.server.root, agent, update, self.server.url, 101,
                            "--shutdown", "Using WM_CLOSE", "--restart",
                            "--running-process", "<InstallDir>\\product.exe")
        status, said = ag.explain(settings, info, "--agent-setup", agent)
        self.assertEqual(status, 0, said)
        self.assertIn("posts WM_CLOSE to the main window of %s" % ag.c_path(self.product_exe),
                      said)
        copy = os.path.join(self.folder, ag.COPY)
        shutil.copyfile(agent, copy)
        self.start_copy(copy)

        self.assertTrue(e2e.wait_until(lambda: self.started_lines(ag.AGENT), 40, 0.2),
                        self.viewer.lines()[-20:])
        self.assertEqual(e2e.read_record(product).get("close"), ["15,255"])
        self.assertTrue(os.path.exists(self.record), "the update did not run")
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "101")
        self.assertEqual(ag.settings_key(self.folder, "Stamp"), "101")
        self.assertTrue(e2e.wait_for_window(PRODUCT_CLASS, 15), "the product was not restarted")

    def test_update_of_another_vendor_is_deleted_and_reported(self):
        self.offer("OTHER-VENDOR")
        product, copy = self.install()
        robot = e2e.start_robot(self.path("robot.txt"), "button:&OK", timeout_ms=40000)
        self.start_copy(copy)

        self.assertEqual(robot.wait(60), 0, e2e.read_text(self.path("robot.txt")))
        box = e2e.read_robot_log(self.path("robot.txt")).boxes[0]
        self.assertIn("Bad Secret Token!", box.text)
        self.assertEqual(box.title, "Error")
        self.assertTrue(e2e.wait_until(
            lambda: not os.path.exists(os.path.join(self.folder, UPDATE)), 10), "update kept")
        self.assertTrue(ag.stop_copy(self.path("stop.txt")))
        self.assertFalse(os.path.exists(self.record), "the foreign update ran")
        self.assertNotIn("close", e2e.read_record(product), "the product was closed for nothing")
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "100")
        self.assertEqual(self.started_lines(ag.AGENT), [])

    def test_update_signed_with_another_key_is_deleted_and_reported(self):
        keys = tempfile.mkdtemp(prefix="ondrix-keys-")
        self.addCleanup(shutil.rmtree, keys, True)
        signing.make_keys(keys)
        self.offer(ag.IDENTITY, signer="b")
        product, copy = self.install(signer="a")
        robot = e2e.start_robot(self.path("robot.txt"), "button:&OK", timeout_ms=40000)
        self.start_copy(copy)

        self.assertEqual(robot.wait(60), 0, e2e.read_text(self.path("robot.txt")))
        box = e2e.read_robot_log(self.path("robot.txt")).boxes[0]
        self.assertIn('signed by "%s"' % signing.SIGNER_B, box.text)
        self.assertIn('Only a file signed by "%s" is run.' % signing.SIGNER_A, box.text)
        self.assertEqual(box.title, "Error")
        self.assertTrue(e2e.wait_until(
            lambda: not os.path.exists(os.path.join(self.folder, UPDATE)), 10), "update kept")
        self.assertTrue(ag.stop_copy(self.path("stop.txt")))
        self.assertFalse(os.path.exists(self.record), "the update of another key ran")
        self.assertNotIn("close", e2e.read_record(product), "the product was closed for nothing")
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "100")


if __name__ == "__main__":
    e2e.main()
