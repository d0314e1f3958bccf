"""The setup's own file and the switches that could point it elsewhere. A program that may write
the setup's folder must not get another package run in its place: the running setup holds its
file from the start (it can be neither renamed nor replaced), and the span switches count only
in the relaunched copy that a CD setup makes of itself, never on an ordinary start."""

import os
import shutil
import subprocess
import time

import ondrix_e2e as e2e
from agent_e2e import c_path
from setup_e2e import SetupCase


class OwnFile(SetupCase):
    def other_package(self):
        """Another package whose engine records to a file of its own and which carries one file
        more, so that its engine is told apart by either."""
        self.other_record = self.path("other-record.txt")
        other_txt = self.path("other.txt")
        with open(other_txt, "w") as f:
            f.write("other")
        return self.build("fake_engine.exe* --exit=9 --record=%s" % e2e.wine_path(self.other_record),
                          name="other.exe", inputs=self.inputs() + [other_txt])

    def assert_other_never_ran(self):
        self.assertFalse(os.path.exists(self.other_record), "the other package's engine ran")

    def test_renamed_at_its_question_the_other_package_never_runs(self):
        setup = self.build("fake_engine.exe* --exit=3", ["--confirm-temp-drive"])
        other = self.other_package()
        run = self.start_setup(setup)
        # The question stands: the user has agreed to start it, and it runs.
        self.assertTrue(e2e.wait_for_window(e2e.BOX_CLASS, 60), "no question")
        moved = subprocess.run(["wine", "cmd", "/c", "move", e2e.wine_path(setup),
                                e2e.wine_path(self.path("renamed.exe"))],
                               capture_output=True, timeout=60)
        if not os.path.exists(setup):  # the rename went through: the other package goes there
            os.rename(other, setup)
        robot = self.robot("button:&Yes")
        self.assertEqual(run.wait(120), 3, moved)
        self.assertEqual(len(self.boxes(robot)), 1)
        self.assertFalse(os.path.exists(self.path("renamed.exe")), "the running setup was renamed")
        self.assertEqual(self.engine().files, ["fake_engine.exe", "readme.txt"])
        self.assert_other_never_ran()

    def test_span_disk_switch_on_an_ordinary_start_is_ignored(self):
        setup = self.build("fake_engine.exe* --exit=3")
        other = self.other_package()
        for named in (other, other + ".001"):
            if named.endswith(".001"):
                os.rename(other, named)
            # (The span switches are cut out of the engine's command line, and with them what
            # follows up to the next slash: the engine's own arguments. Its record tells.)
            self.run_setup(setup, ["/SpanDiskFName1=%s" % e2e.wine_path(named)])
            self.assert_other_never_ran()
            self.assertEqual(self.engine().files, ["fake_engine.exe", "readme.txt"])
            os.remove(self.record)

    def test_span_level_two_on_an_ordinary_start_does_not_remove_the_setup(self):
        setup = self.build("fake_engine.exe* --exit=3")
        self.run_setup(setup, ["/SpanCdLvl=2"])
        self.assertEqual(self.engine().files, ["fake_engine.exe", "readme.txt"])
        # A copy that removes itself does so through a script that runs once it has ended.
        time.sleep(5)
        self.assertTrue(os.path.exists(setup), "the setup removed itself")

    def test_a_copy_at_a_copys_place_without_its_first_instances_handle_runs_nothing(self):
        # A program that knows the switches puts a CD setup's copy where a first instance would
        # and starts it with a handle value of its choosing: none is handed over, so the copy
        # neither runs the package nor relaunches itself into yet another copy.
        setup = self.build("fake_engine.exe*", ["--span-cd"])
        folder = os.path.join(e2e.wine_temp_dir(), "SETUP_7")
        os.makedirs(folder)
        self.addCleanup(shutil.rmtree, folder, True)
        copy = os.path.join(folder, "Y_setup.exe")
        shutil.copyfile(setup, copy)
        before = set(os.listdir(e2e.wine_temp_dir()))
        for value in ("4", "8", "12", "16", "20", "24"):
            result = e2e.run_wine(e2e.win32_exe("span_parent"),
                                  ["--folder=" + c_path(folder), "--exe=" + c_path(copy),
                                   "--forge=" + value],
                                  timeout=90)
            self.assertEqual(result.returncode, 1603 % 256, value)
        time.sleep(2)  # a copy that relaunched would have made its workspace by now
        self.assertEqual(set(os.listdir(e2e.wine_temp_dir())) - before, set())
        self.assertFalse(os.path.exists(self.record), "the copy ran an engine")
        self.assertTrue(os.path.exists(copy), "the copy removed itself")


if __name__ == "__main__":
    e2e.main()
