"""Workspaces somebody else prepared: the stub runs elevated, so a folder or link planted at the
predictable workspace name (and a second setup with the same time stamp) must never be used,
emptied or followed; the engine then runs in a fresh folder of the stub's own."""

import ntpath
import os
import re
import shutil

import ondrix_e2e as e2e
from setup_e2e import SetupCase, dos_time_word


class PlantedWorkspace(SetupCase):
    def setUp(self):
        super().setUp()
        self.leftover_images += ["file_holder.exe"]

    def hold(self, path):
        """Holds path open without delete sharing until the test ends."""
        ready, until = self.path("held-ready"), self.path("held-until")
        self.addCleanup(lambda: open(until, "w").close())
        e2e.start_background(e2e.win32_exe("file_holder"),
                             ["--file=" + e2e.wine_path(path), "--ready=" + e2e.wine_path(ready),
                              "--until=" + e2e.wine_path(until)])
        self.assertTrue(e2e.wait_for_file(ready, 30), "the holder did not start")

    def plant_folder(self, setup):
        planted = self.workspace(setup)
        os.makedirs(planted)
        self.addCleanup(shutil.rmtree, planted, True)
        return planted

    def assert_fresh_workspace(self, rec, setup):
        folder = ntpath.dirname(rec.exe)
        self.assertRegex(ntpath.basename(folder), r"^SETUP_%d_[0-9a-f]{8}$" % dos_time_word(setup))
        self.assertEqual(rec.cwd.rstrip("\\").lower(), folder.lower())
        self.assertEqual(rec.files, ["fake_engine.exe", "readme.txt"])
        self.assertFalse(os.path.exists(e2e.linux_path(folder)), "fresh workspace left behind")

    def test_a_folder_that_cannot_be_emptied_is_never_used(self):
        setup = self.build("fake_engine.exe* --exit=9")
        planted = self.plant_folder(setup)
        # A program of the planter's own that would run if the stub used the folder.
        e2e.copy_exe("fake_engine", planted)
        self.hold(os.path.join(planted, "held.txt"))
        self.assertEqual(self.run_setup(setup).returncode, 9)
        rec = self.engine()  # one run only: the planted program never ran
        self.assert_fresh_workspace(rec, setup)
        self.assertTrue(os.path.exists(os.path.join(planted, "held.txt")))

    def test_a_link_is_never_followed_nor_emptied(self):
        victim = self.path("victim")
        os.makedirs(os.path.join(victim, "sub"))
        for name in ("a.txt", os.path.join("sub", "b.txt")):
            with open(os.path.join(victim, name), "w") as f:
                f.write("keep")
        setup = self.build("fake_engine.exe* --exit=4")
        link = self.workspace(setup)
        os.symlink(victim, link)
        self.addCleanup(os.unlink, link)
        self.assertEqual(self.run_setup(setup).returncode, 4)
        self.assert_fresh_workspace(self.engine(), setup)
        self.assertEqual(sorted(os.listdir(victim)), ["a.txt", "sub"])
        self.assertEqual(os.listdir(os.path.join(victim, "sub")), ["b.txt"])

    def test_a_link_inside_our_own_leftover_is_not_entered(self):
        # A leftover folder of the same user is cleared for reuse; a link in it is not a way
        # into the folder it points to.
        victim = self.path("victim")
        os.makedirs(victim)
        with open(os.path.join(victim, "a.txt"), "w") as f:
            f.write("keep")
        setup = self.build("fake_engine.exe* --exit=6")
        planted = self.plant_folder(setup)
        with open(os.path.join(planted, "stale.txt"), "w") as f:
            f.write("old")
        os.symlink(victim, os.path.join(planted, "link"))
        self.assertEqual(self.run_setup(setup).returncode, 6)
        rec = self.engine()
        self.assertTrue(re.match(r"^SETUP_%d(_[0-9a-f]{8})?$" % dos_time_word(setup),
                                 ntpath.basename(ntpath.dirname(rec.exe))), rec.exe)
        self.assertEqual(rec.files, ["fake_engine.exe", "readme.txt"])
        self.assertEqual(os.listdir(victim), ["a.txt"])

    def test_the_cd_copy_follows_its_first_instance_into_the_fresh_folder(self):
        victim = self.path("victim")
        os.makedirs(victim)
        setup = self.build("fake_engine.exe*", ["--span-cd"])
        shutil.copyfile(setup, setup + ".001")
        link = self.workspace(setup)
        os.symlink(victim, link)
        self.addCleanup(os.unlink, link)
        self.assertEqual(self.run_setup(setup).returncode, 0)
        self.assertTrue(e2e.wait_for_file(self.record, 60, contains="end=1"))
        rec = self.engine()
        folder = ntpath.dirname(rec.exe)
        self.assertRegex(ntpath.basename(folder), r"^SETUP_%d_[0-9a-f]{8}$" % dos_time_word(setup))
        # The "Y_" copy runs from the fresh folder its first instance made. It would unpack
        # beside itself there, but elevated it takes that folder only with SYSTEM or the
        # Administrators as owner, and Wine reads every folder back as the user's: under Wine
        # it unpacks into another fresh folder.
        self.assertIn(rec.files, (["Y_setup.exe", "fake_engine.exe", "readme.txt"],
                                  ["fake_engine.exe", "readme.txt"]))
        self.assertEqual(os.listdir(victim), [])
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(e2e.linux_path(folder)), 60))
        prefix = "SETUP_%d_" % dos_time_word(setup)
        self.assertTrue(e2e.wait_until(lambda: not [
            n for n in os.listdir(e2e.wine_temp_dir()) if n.startswith(prefix)], 60),
            "a fresh folder stayed")


class SameTimeStamp(SetupCase):
    def test_two_setups_with_the_same_time_keep_their_own_workspaces(self):
        release = self.path("release")
        first_record = self.path("first-record.txt")
        first = self.build("fake_engine.exe* --wait-file=%s --record=%s"
                           % (e2e.wine_path(release), e2e.wine_path(first_record)),
                           name="first.exe")
        second = self.build("fake_engine.exe* --exit=2", name="second.exe")
        stamp = os.stat(first).st_mtime
        os.utime(second, (stamp, stamp))
        self.assertEqual(dos_time_word(first), dos_time_word(second))
        running = self.start_setup(first)
        self.addCleanup(lambda: open(release, "w").close())
        self.assertTrue(e2e.wait_for_file(first_record, 60, contains="end=1"))
        first_rec = e2e.engine_record(first_record)
        first_folder = e2e.linux_path(ntpath.dirname(first_rec.exe))
        self.assertEqual(os.path.basename(first_folder), "SETUP_%d" % dos_time_word(first))

        self.assertEqual(self.run_setup(second).returncode, 2)
        rec = self.engine()
        self.assertRegex(ntpath.basename(ntpath.dirname(rec.exe)),
                         r"^SETUP_%d_[0-9a-f]{8}$" % dos_time_word(second))
        # The first run's files are all still there while its engine runs.
        self.assertEqual(sorted(os.listdir(first_folder)), ["fake_engine.exe", "readme.txt"])

        open(release, "w").close()
        self.assertEqual(running.wait(60), 0)
        self.assertFalse(os.path.exists(first_folder))


if __name__ == "__main__":
    e2e.main()
