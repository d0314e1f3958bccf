"""The setup stub's main job: extract into the workspace, start the engine with its command
line, wait for it (and its dialog), pass its exit code on, clean up."""

import ntpath
import os
import shutil
import subprocess
import time

import ondrix_e2e as e2e
from setup_e2e import SetupCase, dos_time_word, reg, reg_value

ENVIRONMENT = r"HKCU\Environment"


class TypicalRun(SetupCase):
    def test_engine_command_line_folder_and_exit_code(self):
        for code in (0, 7):
            with self.subTest(exit=code):
                if os.path.exists(self.record):
                    os.remove(self.record)
                setup = self.build("fake_engine.exe* --exit=%d" % code)
                result = self.run_setup(setup)
                self.assertEqual(result.returncode, code)
                rec = self.engine()
                folder = self.assert_engine_in_workspace(rec, setup)
                self.assertRegex(rec.token, r"^_\d+$")
                self.assertEqual(rec.cmdline, '"%s\\fake_engine.exe" --exit=%d /TH_ID=%s '
                                 '/OriginExe="%s"' % (folder, code, rec.token,
                                                      e2e.wine_path(setup)))
                # The engine runs in the workspace, not wherever the stub was started.
                self.assertEqual(rec.cwd.rstrip("\\").lower(), folder.lower())
                self.assertEqual(rec.files, ["fake_engine.exe", "readme.txt"])
                self.assertTrue(rec.atom_present)
                self.assertFalse(os.path.exists(e2e.linux_path(folder)))

    def test_hidden_run_asks_nothing_and_passes_star_arguments(self):
        # The package wants the temp drive confirmed: only the hidden run skips the question.
        setup = self.build("fake_engine.exe* --exit=3 /X", ["--confirm-temp-drive"])
        robot = self.robot("button:&No", timeout_ms=15000)
        result = self.run_setup(setup, ["/hide"])
        self.assertEqual(result.returncode, 3)
        rec = self.engine()
        folder = self.assert_engine_in_workspace(rec, setup)
        self.assertEqual(rec.cmdline, '"%s\\fake_engine.exe" /hide --exit=3 /X /TH_ID=%s '
                         '/OriginExe="%s"' % (folder, rec.token, e2e.wine_path(setup)))
        robot[1].wait(30)
        self.assertEqual(e2e.read_robot_log(robot[0]).boxes, [])

    def test_workspace_with_blanks_still_runs_the_engine_by_its_path(self):
        # The temporary folder "temp & dir" for this run; beside it a decoy "temp.exe" where
        # the system would look first if the engine were started by its command line alone.
        temp = self.path("temp & dir")
        os.makedirs(temp)
        decoy = e2e.copy_exe("fake_engine", self.scratch, "temp.exe")
        setup = self.build("fake_engine.exe* --exit=5")
        for name in ("TEMP", "TMP"):
            old = reg_value(ENVIRONMENT, name)
            self.assertIsNotNone(old)
            self.addCleanup(reg, "add", ENVIRONMENT, "/v", name, "/t", old[0], "/d", old[1], "/f")
            reg("add", ENVIRONMENT, "/v", name, "/t", "REG_SZ", "/d", e2e.wine_path(temp), "/f")
        result = self.run_setup(setup)
        rec = self.engine()
        self.assertEqual(result.returncode, 5)
        folder = ntpath.dirname(rec.exe)
        self.assertEqual(folder.lower(), (e2e.wine_path(temp) + "\\SETUP_%d"
                                          % dos_time_word(setup)).lower())
        self.assertEqual(ntpath.basename(rec.exe), "fake_engine.exe")
        self.assertTrue(rec.cmdline.startswith('"%s\\fake_engine.exe" --exit=5 /TH_ID=' % folder),
                        rec.cmdline)
        # An engine reading its arguments by position finds its own path whole, then its own.
        self.assertEqual(rec.args[0], "--exit=5")
        self.assertEqual(rec.cwd.rstrip("\\").lower(), folder.lower())
        self.assertTrue(os.path.exists(decoy))
        self.assertFalse(os.path.exists(os.path.join(temp, "SETUP_%d" % dos_time_word(setup))))


class HandOver(SetupCase):
    """The engine signals that it took over by removing the atom. Files planted beside a setup
    (the agent's settings and information files by name) never make it delete anything: the
    shortcuts they name, and a victim file, survive whether the engine took over or not."""

    def prepare(self):
        for name in ("startup.lnk", "victim.txt"):
            with open(self.path(name), "w") as f:
                f.write("link")
        with open(self.path("app.original"), "w") as f:
            f.write("[UnInstall]\r\nStartUpLink=%s\r\nCheckforNewUpdateLink=%s\r\n"
                    % (e2e.wine_path(self.path("startup.lnk")),
                       e2e.wine_path(self.path("victim.txt"))))
        with open(self.path("app.info"), "w") as f:
            f.write("[NewSetup]\r\nRemoveStartUpShortcut=1\r\n"
                    "RemoveCheckForNewUpdateShortcut=1\r\n")

    def test_atom_removed_or_left(self):
        # (engine option, atom removed by the engine itself).
        cases = ((" --remove-atom", True), ("", None), (" --hand-over-ms=150", None))
        for option, removed in cases:
            with self.subTest(option=option):
                self.prepare()
                if os.path.exists(self.record):
                    os.remove(self.record)
                setup = self.build("fake_engine.exe*" + option, ["--info-file", "app.info"])
                self.assertEqual(self.run_setup(setup).returncode, 0)
                rec = self.engine()
                self.assertTrue(rec.atom_present)
                self.assertEqual(rec.atom_removed, removed)
                self.assertTrue(os.path.exists(self.path("startup.lnk")))
                self.assertTrue(os.path.exists(self.path("victim.txt")))

    def test_dialog_left_open_keeps_the_stub_waiting(self):
        setup = self.build("fake_engine.exe* --dialog-ms=60000 --detach --exit=4")
        run = self.start_setup(setup)
        self.assertTrue(e2e.wait_for_file(self.record, 60, contains="end=1"))
        rec = self.engine()
        dialog = e2e.DIALOG_CLASS_PREFIX + rec.token
        # The folder this run unpacked into: a leftover of an earlier test may hold the usual
        # name, which an elevated setup cannot prove its own under Wine and so leaves alone.
        workspace = e2e.linux_path(ntpath.dirname(rec.exe))
        self.assertTrue(e2e.wait_for_window(dialog, 20))
        time.sleep(6)  # the engine ended long ago; the stub is held by the dialog alone
        self.assertTrue(run.running())
        self.assertTrue(os.path.exists(workspace))
        closer = e2e.start_robot(self.path("closer.txt"), "close", class_name=dialog)
        closer.wait(30)
        self.assertEqual(run.wait(30), 4)
        self.assertFalse(os.path.exists(workspace))


class SingleInstance(SetupCase):
    """A second start of the same setup file does nothing while the first runs; a window of
    the setup's class alone (any program can register one) no longer counts as a first
    instance."""

    def test_second_start_while_the_first_runs_does_nothing(self):
        setup = self.build("fake_engine.exe* --dialog-ms=60000 --detach --exit=4")
        first = self.start_setup(setup)
        self.assertTrue(e2e.wait_for_file(self.record, 60, contains="end=1"))
        self.assertTrue(e2e.wait_for_window(e2e.wine_path(setup), 20))
        os.remove(self.record)
        # A relaunched CD copy removes itself after its window: a refused start must not.
        second = self.run_setup(setup, ["/SpanCdLvl=2"])
        self.assertEqual(second.returncode, 0)
        self.assertFalse(os.path.exists(self.record), "the second start ran an engine")
        self.assertTrue(os.path.exists(setup), "the refused start removed its file")
        self.assertTrue(first.running())
        first.kill()

    def test_a_window_of_its_class_does_not_make_a_setup_report_success(self):
        # The class of the setup's status window is its full path.
        setup_class = e2e.wine_path(self.path("setup.exe"))
        holder = e2e.start_background(e2e.win32_exe("fake_engine"), [
            "--no-record", "--dialog-ms=60000", "--dialog-class=" + setup_class])
        self.addCleanup(holder.kill)
        self.assertTrue(e2e.wait_for_window(setup_class, 30))
        setup = self.build("fake_engine.exe* --remove-atom --exit=6")
        result = self.run_setup(setup)
        self.assertEqual(result.returncode, 6)
        self.assertTrue(self.engine().atom_removed)


class CdRelaunch(SetupCase):
    def test_runs_from_the_y_copy_and_removes_it(self):
        setup = self.build("fake_engine.exe*", ["--span-cd"])
        shutil.copyfile(setup, setup + ".001")  # the disc carries the first volume by name
        first = self.run_setup(setup, ["/lang=x"])
        self.assertEqual(first.returncode, 0)
        self.assertTrue(e2e.wait_for_file(self.record, 60, contains="end=1"))
        rec = self.engine()
        # The copy runs from the workspace its first instance made. It takes that folder only
        # when it proves it ours, and elevated only SYSTEM or the Administrators as owner prove
        # that: Wine reads every folder back as the user's, so here the copy unpacks into a
        # fresh folder beside it instead.
        folder = ntpath.dirname(rec.exe)
        self.assertRegex(ntpath.basename(folder),
                         r"^SETUP_%d(_[0-9a-f]{8})?$" % dos_time_word(setup))
        self.assertEqual(rec.cmdline, '"%s\\fake_engine.exe" /lang=x /OriginExe="%s" /TH_ID=%s'
                         % (folder, e2e.wine_path(setup), rec.token))
        self.assertNotIn("/SpanCdLvl=", rec.cmdline)
        self.assertNotIn("/SpanDiskFName1=", rec.cmdline)
        self.assertEqual(rec.cmdline.count("/OriginExe="), 1)
        copy = os.path.join(self.workspace(setup), "Y_setup.exe")
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(copy), 60))
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(self.workspace(setup)), 30))
        self.assertTrue(e2e.wait_until(
            lambda: not os.path.exists(e2e.linux_path(folder)), 30), folder)


class SignedSetup(SetupCase):
    def test_signature_after_the_build_keeps_the_package(self):
        for tool in ("openssl", "osslsigncode"):
            if not shutil.which(tool):
                self.skipTest("%s is not installed (scripts/bootstrap installs it)" % tool)
        key, cert = self.path("key.pem"), self.path("cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        key, "-out", cert, "-days", "2", "-subj", "/CN=Ondrix Test Signing"],
                       check=True, capture_output=True)
        unsigned = self.build("fake_engine.exe* --exit=9", name="unsigned.exe")
        setup = self.path("setup.exe")
        subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-n", "Test",
                        "-in", unsigned, "-out", setup], check=True, capture_output=True)
        verify = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, setup],
                                capture_output=True, text=True)
        self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
        self.assertGreater(os.path.getsize(setup), os.path.getsize(unsigned))
        self.assertEqual(e2e.run_pack(["verify", setup], check=False).returncode, 0)
        self.assertEqual(self.run_setup(setup).returncode, 9)
        self.assertEqual(self.engine().files, ["fake_engine.exe", "readme.txt"])


if __name__ == "__main__":
    e2e.main()
