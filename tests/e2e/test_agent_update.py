"""A whole unattended update under Wine: the agent copy of an installed product probes the local
HTTP server, finds version 101, downloads the update setup, closes the running product,
installs the update through the fake engine, records the new version, would start the product
again with the signed-in user's rights (under Wine, which has no desktop shell to take them from,
it is left stopped rather than started with the agent's elevated ones) and restarts the plain
agent in its place. An update of another vendor is refused. Nothing
talks to any address but 127.0.0.1."""

import hashlib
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


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class AgentUpdateTest(ag.AgentTestCase):
    def setUp(self):
        super().setUp()
        self.leftover_images.append("product.exe")
        self.product_exe = os.path.join(self.folder, "product.exe")
        self.record = self.path("engine.txt")
        self.viewer = e2e.start_viewer(self.scratch)
        self.addCleanup(self.viewer.stop)

    def offer(self, identity, signer=None, folder=None, engine_args="--remove-atom --exit=0",
              **keys):
        """The update setup (its engine records and, by default, takes over and succeeds) in
        folder (the server's by default) and the information file; keys replace or add
        [NewSetup] keys."""
        engine = e2e.copy_exe("fake_engine", self.scratch, "engine.exe")
        update = os.path.join(folder or self.server.root, UPDATE)
        e2e.build_setup(update, [engine], "engine.exe* " + engine_args,
                        ["--identity", identity])
        if signer:
            signing.sign(update, signer)
        new_setup = {"DownloadURL_UPDATE": self.server.url, "NameOfUpdateFile": UPDATE,
                     "SizeOfUpdateFile": os.path.getsize(update), "VersionNew": 101,
                     "Stamp": 7, "ShutDownMethod": "Using WM_CLOSE", "RestartProcess": True,
                     "RunningProcess": ag.c_path(self.product_exe), "ProgramName": "Product"}
        new_setup.update(keys)
        agent_files.write_info(self.server.root, ag.INFO, {"NewSetup": new_setup})
        return update

    def install(self, signer=None, interval=0, uninstall=None, agent_log=False):
        """The installed product (running) and its agent with the settings file (with an
        [UnInstall] section when given, and the agent's log when asked); returns the product's
        record file and the agent copy."""
        e2e.copy_exe("product", self.folder)
        record = self.product_exe + ".rec"
        e2e.start_background(ag.c_path(self.product_exe), ["--record=" + e2e.wine_path(record)])
        self.assertTrue(e2e.wait_for_file(record, 15, contains="ready=1"), "no product")
        sections = {"Directories": {"TargetDir": ag.c_path(self.folder)}}
        if uninstall:
            sections["UnInstall"] = uninstall
        ag.write_settings(self.folder, {"ProbeSecondsInterval": interval}, **sections)
        agent = ag.make_agent(os.path.join(self.folder, ag.AGENT), self.server.url,
                              extra=["--agent-log"] if agent_log else [])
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

    def assert_product_not_restarted_with_our_rights(self):
        """The agent runs elevated (Wine reports the stub's token so), and Wine has no desktop
        shell whose token would give the user's own rights: the product is then not restarted,
        and the agent says why. (Where a shell runs, it comes back with the shell's rights.)"""
        log = os.path.join(self.folder, "X_Agent.log")
        self.assertTrue(e2e.wait_until(lambda: os.path.exists(log) and
                                       "No restart: no signed-in user's rights, ours are elevated"
                                       in e2e.read_text(log), 15))
        self.assertFalse(e2e.window_exists(PRODUCT_CLASS), "restarted with the agent's rights")

    def test_unattended_update_installs_and_restarts_the_agent(self):
        self.offer(ag.IDENTITY)
        product, copy = self.install(agent_log=True)  # the log says why no restart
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
        self.assert_product_not_restarted_with_our_rights()
        self.assertFalse(os.path.exists(os.path.join(self.folder, UPDATE)), "update kept")

    def offer_recorded(self, stamp="7"):
        """True once the agent has recorded the offer as made (its stamp), which it does after
        the cycle, whatever the cycle did."""
        return e2e.wait_until(lambda: ag.settings_key(self.folder, "Stamp") == stamp, 40)

    def cycle_ended(self):
        """True once the cycle has dropped its download folder beside the agent."""
        return e2e.wait_until(lambda: not any(
            n.startswith("X_Download") for n in os.listdir(self.folder)), 40)

    def test_an_engine_that_took_the_atom_but_failed_records_no_version(self):
        # Any program can delete the hand-over atom; the engine's exit code must say success.
        self.offer(ag.IDENTITY, engine_args="--remove-atom --exit=5")
        _, copy = self.install()
        self.start_copy(copy)

        self.assertTrue(e2e.wait_for_file(self.record, 40), "the update did not run")
        self.assertTrue(e2e.engine_record(self.record).atom_removed)
        self.assertTrue(self.cycle_ended(), os.listdir(self.folder))
        # The offer's stamp is written once the cycle has ended, after the version would have
        # been: only then does the version say what the cycle made of the failure.
        self.assertTrue(self.offer_recorded(), ag.settings_key(self.folder, "Stamp"))
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "100")
        self.assertEqual(self.started_lines(ag.AGENT), [], "a failed update restarted the agent")
        self.assertTrue(ag.stop_copy(self.path("stop.txt")))

    def test_an_installed_update_removes_only_shortcuts_in_shortcut_folders(self):
        desktop = os.path.join(os.path.dirname(e2e.wine_temp_dir()), "Desktop")
        os.makedirs(desktop, exist_ok=True)
        shortcut = os.path.join(desktop, "Ondrix e2e check.lnk")
        victim = self.path("victim.txt")
        for path in (shortcut, victim):
            with open(path, "w") as f:
                f.write("keep?")
        self.addCleanup(lambda: os.path.exists(shortcut) and os.remove(shortcut))
        self.offer(ag.IDENTITY, RemoveStartUpShortcut=1, RemoveCheckForNewUpdateShortcut=1)
        _, copy = self.install(uninstall={"StartUpLink": e2e.wine_path(victim),
                                          "CheckforNewUpdateLink": ag.c_path(shortcut)})
        self.start_copy(copy)

        self.assertTrue(e2e.wait_until(lambda: self.started_lines(ag.AGENT), 40, 0.2),
                        self.viewer.lines()[-20:])
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "101")
        self.assertFalse(os.path.exists(shortcut), "the shortcut stayed")
        self.assertTrue(os.path.exists(victim), "a file that is no shortcut was deleted")

    def test_update_driven_only_by_files_the_builder_wrote(self):
        engine = e2e.copy_exe("fake_engine", self.scratch, "engine.exe")
        update = os.path.join(self.server.root, UPDATE)
        e2e.build_setup(update, [engine], "engine.exe* --remove-atom --exit=0",
                        ["--identity", ag.IDENTITY])
        e2e.copy_exe("product", self.folder)
        product = self.product_exe + ".rec"
        e2e.start_background(ag.c_path(self.product_exe), ["--record=" + e2e.wine_path(product)])
        self.assertTrue(e2e.wait_for_file(product, 15, contains="ready=1"), "no product")
        agent = ag.make_agent(os.path.join(self.folder, ag.AGENT), self.server.url,
                              extra=["--agent-log"])  # the log says why no restart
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
        self.assert_product_not_restarted_with_our_rights()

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


    def wait_for_probe(self, stage, timeout=30):
        """Waits for the eligibility line of that stage (written without a process id)."""
        line = " GetOkToPerformAU=%d" % stage
        return e2e.wait_until(lambda: line in self.viewer.lines(), timeout, 0.2)

    def test_download_that_fails_once_installs_at_the_next_probe(self):
        # The server fails the first transfer of the update (503), then serves it.
        self.offer(ag.IDENTITY, DownloadURL_UPDATE=self.server.location(
            "mode=failfirst&code=503", name=UPDATE))
        product, copy = self.install(interval=2)
        self.start_copy(copy)

        self.assertTrue(e2e.wait_until(lambda: self.started_lines(ag.AGENT), 60, 0.2),
                        self.viewer.lines()[-20:])
        gets = [a for a in self.server.sent() if a[0] == "GET" and UPDATE in a[1].split("?")[0]]
        self.assertEqual([a[2] for a in gets], [503, 200], gets)
        self.assertEqual(e2e.engine_record(self.record).arg_value("/OriginalInfoFile="),
                         ag.c_path(os.path.join(self.folder, ag.INFO)))
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "101")
        self.assertEqual(ag.settings_key(self.folder, "Stamp"), "7")

    def test_cut_download_installs_at_the_next_probe(self):
        # The server cuts the first transfer of the update. The copy keeps what came in its
        # partial folder and holds that folder until the next probe. Elevated, only a file
        # owned by SYSTEM or the Administrators is provably its own, and Wine reads every file
        # back as the user's: so under Wine the next probe fetches the whole file again, where
        # Windows asks for the rest (test_agent_resume.py shows that under the rules Wine can
        # show). Either way it installs, and nothing is kept afterwards.
        cut = 5000
        update = self.offer(ag.IDENTITY, DownloadURL_UPDATE=self.server.location(
            "mode=cutfirst&send=%d" % cut, name=UPDATE))
        product, copy = self.install(interval=2, agent_log=True)
        self.start_copy(copy)

        self.assertTrue(e2e.wait_until(lambda: self.started_lines(ag.AGENT), 60, 0.2),
                        self.viewer.lines()[-20:])
        gets = [a for a in self.server.sent() if a[0] == "GET" and UPDATE in a[1].split("?")[0]]
        self.assertEqual([(a[2], a[3]) for a in gets], [(200, cut), (200, os.path.getsize(update))],
                         gets)
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "101")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "X_Partial")),
                         os.listdir(self.folder))

    def test_offered_name_of_a_product_file_deletes_nothing(self):
        # "product" is missing on the server: the transfer's clean-up of "product.*" once took
        # the product's own files with it, and an 8.3 alias the settings file.
        self.offer(ag.IDENTITY, NameOfUpdateFile="product", SizeOfUpdateFile=0)
        product, copy = self.install()
        # The download folder's name, planted as a link to somebody else's folder: never
        # entered, emptied or removed.
        victim = self.path("victim")
        os.makedirs(victim)
        for name in ("update.exe", "keep.txt"):
            with open(os.path.join(victim, name), "wb") as f:
                f.write(b"not the agent's")
        os.symlink(victim, os.path.join(self.folder, "X_Download"))
        before = {name: read_bytes(os.path.join(self.folder, name))
                  for name in os.listdir(self.folder) if name != "X_Download"}
        self.start_copy(copy)
        self.assertTrue(e2e.wait_until(lambda: self.server.requests("GET /product"), 30, 0.2),
                        self.viewer.lines()[-20:])
        self.assertTrue(ag.stop_copy(self.path("stop.txt")))
        settings = agent_files.settings_name(ag.INFO)
        for name, data in before.items():
            if name not in (ag.COPY, settings):  # the copy writes its probe times there
                self.assertEqual(read_bytes(os.path.join(self.folder, name)), data, name)
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "100")
        self.assertEqual(sorted(os.listdir(self.folder)),
                         sorted(list(before) + ["X_Download", ag.INFO]))
        self.assertTrue(os.path.islink(os.path.join(self.folder, "X_Download")))
        self.assertEqual(sorted(os.listdir(victim)), ["keep.txt", "update.exe"])
        self.assertEqual(read_bytes(os.path.join(victim, "update.exe")), b"not the agent's")
        self.assertNotIn("close", e2e.read_record(product))
        # The failed download is tried again at the next probe: nothing was recorded.
        self.assertIsNone(ag.settings_key(self.folder, "Stamp"))
        self.assertIsNone(ag.settings_key(self.folder, "ReAskSecondsLast"))

    def test_information_file_from_the_web_cannot_name_a_folder(self):
        # An update of ours lies in a local folder: the information file, which came over
        # HTTP, may not send the agent there.
        local = self.path("local")
        os.makedirs(local)
        self.offer(ag.IDENTITY, folder=local, DownloadURL_UPDATE=e2e.wine_path(local))
        product, copy = self.install()
        self.start_copy(copy)
        self.assertTrue(self.wait_for_probe(5), self.viewer.lines()[-20:])
        self.assertTrue(ag.stop_copy(self.path("stop.txt")))
        self.assertFalse(os.path.exists(self.record), "the update from the folder ran")
        self.assertTrue(os.path.exists(os.path.join(local, UPDATE)))
        self.assertNotIn("close", e2e.read_record(product))
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "100")

    def test_program_outside_the_product_folders_is_not_stopped(self):
        # The information file names a program in another folder as the one to terminate: the
        # update installs, that program runs on, and nothing is started in its place.
        other = e2e.start_product(self.path("elsewhere"), ["--title=Other"])
        self.offer(ag.IDENTITY, RunningProcess=e2e.wine_path(other.exe),
                   ShutDownMethod="Using Terminate Process")
        product, copy = self.install()
        self.start_copy(copy)
        self.assertTrue(e2e.wait_until(lambda: self.started_lines(ag.AGENT), 40, 0.2),
                        self.viewer.lines()[-20:])
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "101")
        self.assertTrue(other.running())
        self.assertNotIn("close", e2e.read_record(product))

    def test_announcement_of_a_huge_version_leaves_updates_possible(self):
        product, copy = self.install(interval=2)
        inform = "Inform|%s|x|y|Version 2147483647 is out." % ag.package_token(copy)
        with open(os.path.join(self.server.root, "News.txt"), "w") as f:
            f.write(inform)
        agent_files.write_info(self.server.root, ag.INFO, {
            "General": {"AutoInform": 1},
            "NewSetup": {"DownloadURL_UPDATE": self.server.url, "VersionNew": 2147483647,
                         "Stamp": 3},
            "AutoInform": {"NameOfInformFile": "News.txt", "SizeOfInformFile": len(inform)}})
        robot = e2e.start_robot(self.path("robot.txt"), "close", class_name=e2e.INFORM_CLASS,
                                timeout_ms=40000)
        self.start_copy(copy)
        self.assertEqual(robot.wait(60), 0, e2e.read_text(self.path("robot.txt")))
        self.assertTrue(e2e.wait_until(
            lambda: ag.settings_key(self.folder, "VersionAnnounced") == "2147483647", 10))
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "100")
        # The next offer is an update to 101: it installs.
        self.offer(ag.IDENTITY)
        self.assertTrue(e2e.wait_until(lambda: self.started_lines(ag.AGENT), 40, 0.2),
                        self.viewer.lines()[-20:])
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "101")


    # ---- Delta updates ----------------------------------------------------------------------

    def build_release(self, path, version, signer=None, engine_args="--remove-atom --exit=0",
                      extra=()):
        """An update setup of ours whose engine takes over and succeeds, with the product's notes
        (200 KB of text of which each release changes a line); signed when a signer is given."""
        engine = e2e.copy_exe("fake_engine", self.scratch, "engine.exe")
        notes = os.path.join(self.scratch, "notes.txt")
        with open(notes, "w") as f:
            f.write("".join("line %d of the product's notes\n" % i for i in range(8000)))
            f.write("release %d\n" % version)
        e2e.build_setup(path, [engine, notes], "engine.exe* " + engine_args,
                        ["--identity", ag.IDENTITY] + list(extra))
        return signing.sign(path, signer) if signer else path

    def publish(self, agent, version, *options):
        ag.pack_info(self.server.root, agent, os.path.join(self.server.root, UPDATE),
                     self.server.url, version, "--shutdown", "Using WM_CLOSE",
                     "--running-process", "<InstallDir>\\product.exe", *options)

    def update_gets(self, name):
        return len(self.server.requests("GET /" + name))

    def make_keys(self):
        keys = tempfile.mkdtemp(prefix="ondrix-keys-")
        self.addCleanup(shutil.rmtree, keys, True)
        signing.make_keys(keys)

    def first_update(self, signer=None):
        """Release 101 installed in full by an agent signed by signer (unsigned when None), the
        release signed alike; the agent keeps it as its base. Returns the agent and release 101."""
        _, copy = self.install(interval=2, agent_log=True, signer=signer)
        agent = os.path.join(self.folder, ag.AGENT)
        r101 = self.build_release(self.path("Setup101.exe"), 101, signer)
        shutil.copyfile(r101, os.path.join(self.server.root, UPDATE))
        self.publish(agent, 101)
        self.start_copy(copy)
        self.assertTrue(e2e.wait_until(
            lambda: ag.settings_key(self.folder, "VersionOriginal") == "101", 60, 0.2),
            self.viewer.lines()[-20:])
        # The version is written before the installed setup is kept; the offer, after both.
        self.assertTrue(self.offer_recorded("101"), ag.settings_key(self.folder, "Stamp"))
        self.assertEqual(read_bytes(self.base_path()), read_bytes(r101))
        return agent, r101

    def base_path(self):
        return os.path.join(self.folder, "X_Base", "base.exe")

    def assert_base_becomes(self, setup):
        """The agent keeps the installed setup as its base just after it records the version:
        wait for that, then compare."""
        def base():
            try:
                return read_bytes(self.base_path())
            except OSError:  # not there yet, or being swapped in
                return None
        want = read_bytes(setup)
        e2e.wait_until(lambda: base() == want, 30, 0.2)
        self.assertEqual(base(), want)

    def offer_through_delta(self, agent, delta_from, damage=False, signer=None):
        """Release 102 (signed by signer when given) offered in full and through a delta from
        delta_from, damaged on the server after info checked it when asked. Returns the delta's
        name."""
        r102 = self.build_release(self.path("Setup102.exe"), 102, signer)
        delta = os.path.join(self.server.root, "Product101-102.delta")
        e2e.run_pack(["delta", "--from", delta_from, "--to", r102, "-o", delta, "--quiet"])
        self.assertLess(os.path.getsize(delta), os.path.getsize(r102) // 4)
        shutil.copyfile(r102, os.path.join(self.server.root, UPDATE))
        self.publish(agent, 102, "--delta", delta)
        if damage:
            data = bytearray(read_bytes(delta))
            for i in range(len(data) // 2, len(data) // 2 + 16):
                data[i] ^= 0x5A
            with open(delta, "wb") as f:
                f.write(data)
        return os.path.basename(delta)

    def second_update(self, delta_from=None, damage=False, signer=None):
        """Release 101 installed in full (the agent keeps it as its base), then release 102
        offered in full and through a delta from delta_from (the kept base when None), damaged
        on the server after info checked it when asked; agent and releases signed by signer
        when given. Returns the agent's log once 102 is installed, and the delta's name."""
        agent, r101 = self.first_update(signer)
        delta = self.offer_through_delta(agent, delta_from or r101, damage, signer)
        self.assertTrue(e2e.wait_until(
            lambda: ag.settings_key(self.folder, "VersionOriginal") == "102", 90, 0.2),
            self.viewer.lines()[-20:])
        self.assertTrue(self.offer_recorded("102"), ag.settings_key(self.folder, "Stamp"))
        self.assertTrue(os.path.exists(self.record), "the update did not run")
        # The installed update is the base from now on, in place of the one before.
        self.assert_base_becomes(os.path.join(self.server.root, UPDATE))
        return e2e.read_text(os.path.join(self.folder, "X_Agent.log")), delta

    def test_second_update_is_rebuilt_from_the_kept_base_through_a_delta(self):
        log, delta = self.second_update()
        self.assertEqual(self.update_gets(delta), 1)
        self.assertEqual(self.update_gets(UPDATE), 1, "the full update was downloaded again")
        self.assertRegex(log, r"Update rebuilt from the base: delta \d+ (bytes|KB) instead of "
                              r"\d+ KB")

    def install_first_setup(self, version):
        """The first setup, built with --keep-base, run as an installation would run it: while
        its engine runs, the installer copies the base the setup left in the workspace into the
        product's folder beside the agent (a folder the agent did not make). Returns the setup."""
        go, record = self.path("go"), self.path("first-engine.txt")
        first = self.build_release(
            self.path("Setup%d.exe" % version), version,
            engine_args="--remove-atom --exit=0 --wait-file=" + e2e.wine_path(go),
            extra=["--create-agent", "--agent-name", ag.AGENT, "--keep-base", "--update-url",
                   self.server.url, "--info-file", ag.INFO])
        run = e2e.start_background(first, [], env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(record)})
        self.assertTrue(e2e.wait_for_file(record, 60, contains="end=1"), "no engine")
        workspace = os.path.dirname(e2e.linux_path(e2e.engine_record(record).exe))
        shutil.copytree(os.path.join(workspace, "X_Base"), os.path.join(self.folder, "X_Base"))
        open(go, "w").close()
        self.assertEqual(run.wait(60), 0)
        return first

    def test_first_update_is_rebuilt_from_the_base_the_first_setup_left(self):
        _, copy = self.install(interval=2, agent_log=True)
        agent = os.path.join(self.folder, ag.AGENT)
        r100 = self.install_first_setup(100)
        base = os.path.join(self.folder, "X_Base", "base.exe")
        self.assertEqual(read_bytes(base), read_bytes(r100))

        r101 = self.build_release(self.path("Setup101.exe"), 101)
        delta = os.path.join(self.server.root, "Product100-101.delta")
        e2e.run_pack(["delta", "--from", r100, "--to", r101, "-o", delta, "--quiet"])
        shutil.copyfile(r101, os.path.join(self.server.root, UPDATE))
        self.publish(agent, 101, "--delta", delta)
        self.start_copy(copy)
        self.assertTrue(e2e.wait_until(
            lambda: ag.settings_key(self.folder, "VersionOriginal") == "101", 60, 0.2),
            self.viewer.lines()[-20:])
        self.assertTrue(self.offer_recorded("101"), ag.settings_key(self.folder, "Stamp"))
        log = e2e.read_text(os.path.join(self.folder, "X_Agent.log"))
        self.assertRegex(log, r"Update rebuilt from the base: delta \d+ (bytes|KB) instead of "
                              r"\d+ KB")
        self.assertEqual(self.update_gets(os.path.basename(delta)), 1)
        self.assertEqual(self.update_gets(UPDATE), 0, "the full update was downloaded")
        # The installer's folder gave way to the agent's own with the update it installed.
        self.assert_base_becomes(r101)

    def test_damaged_delta_falls_back_to_the_full_update(self):
        log, delta = self.second_update(damage=True)
        self.assertEqual(self.update_gets(delta), 1)
        self.assertEqual(self.update_gets(UPDATE), 2)
        self.assertRegex(log, r"No delta \((the delta does not rebuild the update|the rebuilt "
                              r"update does not have the SHA-256)[^\n]*: downloading the full")
        # That update's delta is not tried again on this machine.
        update = read_bytes(os.path.join(self.server.root, UPDATE))
        self.assertEqual(ag.settings_key(self.folder, "DeltaRefused"),
                         hashlib.sha256(update).hexdigest())

    def test_delta_from_another_base_falls_back_to_the_full_update(self):
        other = self.build_release(self.path("Setup100.exe"), 100)
        log, delta = self.second_update(delta_from=other)
        self.assertEqual(self.update_gets(delta), 0, "a delta for another base was fetched")
        self.assertEqual(self.update_gets(UPDATE), 2)
        self.assertIn("No delta (none of the 1 deltas offered starts from this base)", log)

    def test_signed_update_rebuilt_through_a_delta_passes_the_signer_check(self):
        # The agent, its base and the update all signed with one key: the rebuilt file carries
        # the update's certificate table, and the agent's signer check accepts it as it would
        # the full download.
        self.make_keys()
        log, delta = self.second_update(signer="a")
        self.assertEqual(self.update_gets(delta), 1)
        self.assertEqual(self.update_gets(UPDATE), 1, "the full update was downloaded again")
        self.assertRegex(log, r"Update rebuilt from the base: delta \d+ (bytes|KB) instead of "
                              r"\d+ KB")
        self.assertNotIn("ERROR", log)

    def test_delta_to_an_update_of_another_signer_rebuilds_but_is_refused(self):
        # A delta moves no trust: it rebuilds the update of another key exactly (size, SHA-256
        # and token all as offered), and the signer check still refuses that file.
        self.make_keys()
        agent, r101 = self.first_update(signer="a")
        os.remove(self.record)
        robot = e2e.start_robot(self.path("robot.txt"), "button:&OK", timeout_ms=90000)
        delta = self.offer_through_delta(agent, r101, signer="b")

        self.assertEqual(robot.wait(120), 0, e2e.read_text(self.path("robot.txt")))
        box = e2e.read_robot_log(self.path("robot.txt")).boxes[0]
        self.assertEqual(box.title, "Error")
        self.assertIn('signed by "%s"' % signing.SIGNER_B, box.text)
        self.assertIn('Only a file signed by "%s" is run.' % signing.SIGNER_A, box.text)
        self.assertTrue(ag.stop_copy(self.path("stop.txt")))
        # The last cycle's lines: the first one downloaded 101 in full.
        log = e2e.read_text(os.path.join(self.folder, "X_Agent.log"))
        log = log[log.rindex("PerformAutoUpdate() - START"):]
        self.assertRegex(log, r"Update rebuilt from the base: delta \d+ (bytes|KB) instead of "
                              r"\d+ KB\s.*\n.*ERROR: [^\n]*signed by \"%s\"" % signing.SIGNER_B)
        self.assertNotIn("No delta", log)
        self.assertEqual(self.update_gets(delta), 1)
        self.assertEqual(self.update_gets(UPDATE), 1, "the full update was downloaded")
        self.assertFalse(os.path.exists(self.record), "the update of another key ran")
        self.assertEqual(ag.settings_key(self.folder, "VersionOriginal"), "101")
        # The delta did its part: it is not marked as one that failed to rebuild here.
        self.assertIsNone(ag.settings_key(self.folder, "DeltaRefused"))
        self.assertFalse(any(n.startswith("X_Download") for n in os.listdir(self.folder)),
                         "the refused update was kept")
        self.assertEqual(read_bytes(self.base_path()), read_bytes(r101))


if __name__ == "__main__":
    e2e.main()
