"""Process discovery on Windows 8 and later, where the main window is found through
tasklist's output: one pass with the version raised for the probe program alone and a
stand-in tasklist.exe in the system folder (Wine's own prints nothing)."""

import os
import shutil

import ondrix_e2e as e2e

PROBE = "process_probe.exe"


class TasklistBranch(e2e.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.addCleanup(e2e.set_app_version(PROBE, "win10"))
        self.install_tasklist()

    def install_tasklist(self):
        # The system folder of a 32-bit program: syswow64 in a 64-bit prefix.
        windows = e2e.linux_path("C:\\windows")
        wow = os.path.join(windows, "syswow64")
        system = wow if os.path.isdir(wow) else os.path.join(windows, "system32")
        self.tasklist = os.path.join(system, "tasklist.exe")
        backup = self.tasklist + ".ondrix-saved"
        if not os.path.exists(backup):  # a run cut short left the original there already
            shutil.copyfile(self.tasklist, backup)
        self.addCleanup(os.replace, backup, self.tasklist)
        e2e.copy_exe("fake_tasklist", system, "tasklist.exe")

    def probe(self, *args):
        out = self.path("probe.txt")
        if os.path.exists(out):
            os.remove(out)
        # Wine prefers its built-in programs in the system folder unless told otherwise.
        overrides = os.environ.get("WINEDLLOVERRIDES", "")
        env = {"ONDRIX_TASKLIST_LOG": e2e.wine_path(self.path("tasklist.log")),
               "WINEDLLOVERRIDES": (overrides + ";" if overrides else "") + "tasklist.exe=n"}
        r = e2e.run_wine(e2e.copy_exe("process_probe", self.scratch, PROBE),
                         ["--out=" + e2e.wine_path(out)] + list(args), env=env, timeout=60)
        self.assertEqual(r.returncode, 0, r)
        return {k: v[0] for k, v in e2e.read_record(out).items()}

    def test_find_and_kill_the_copy_in_the_wanted_folder(self):
        first = e2e.start_product(self.path("a"), ["--title=First", "--life-ms=60000"])
        second = e2e.start_product(self.path("b"), ["--title=Second", "--life-ms=60000"])
        wanted = e2e.wine_path(second.exe)

        found = self.probe("--find", "--full", "--path=" + wanted)
        self.assertEqual(found["nt62"], "1")
        self.assertEqual(int(found["hwnd_pid"]), second.pid)
        self.assertEqual(found["title"], "Second")
        runs = e2e.read_record(self.path("tasklist.log")).get("run", [])
        self.assertEqual(len(runs), 1, runs)
        self.assertIn("\\system32\\tasklist.exe", runs[0].lower())
        self.assertIn("/FO csv", runs[0])

        found = self.probe("--find", "--full", "--path=" + e2e.wine_path(first.exe))
        self.assertEqual(int(found["hwnd_pid"]), first.pid)
        self.assertEqual(found["title"], "First")

        elsewhere = e2e.wine_path(self.path("c", "product.exe"))
        missing = self.probe("--find", "--full", "--path=" + elsewhere)
        self.assertEqual(missing["hwnd"], "0x0")

        killed = self.probe("--kill", "--full", "--path=" + wanted)
        self.assertEqual(killed["killed"], "1")
        self.assertTrue(e2e.wait_until(lambda: not second.running(), 10))
        self.assertTrue(first.running())


if __name__ == "__main__":
    e2e.main()
