"""Setups spread over volume files: the disk prompt, the per-user setting that forces it, and
the checksum of each volume."""

import os
import shutil

import ondrix_e2e as e2e
from setup_e2e import EXIT_DECLINED, EXIT_FAILED, SPAN_DISK_KEY, SetupCase, flip_bytes, reg


class VolumeSet(SetupCase):
    def setUp(self):
        super().setUp()
        reg("delete", SPAN_DISK_KEY, "/v", "ForcePrompt", "/f")
        self.addCleanup(reg, "delete", SPAN_DISK_KEY, "/v", "ForcePrompt", "/f")
        self.go = self.path("go")
        self.setup, self.volumes = self.volume_set(
            "fake_engine.exe* --wait-file=%s" % e2e.wine_path(self.go))

    def run_checking_files(self):
        """Runs the set; while the engine waits, the extracted data is compared with the
        original. Returns the exit code."""
        run = self.start_setup(self.setup)
        started = e2e.wait_for_file(self.record, 120, contains="end=1")
        extracted = os.path.join(self.workspace(self.setup), "data.bin")
        data = None
        if started and os.path.exists(extracted):
            with open(extracted, "rb") as f:
                data = f.read()
        open(self.go, "w").close()
        code = run.wait(120)
        self.assertTrue(started, "the engine was not started")
        self.assertEqual(self.engine().files, ["data.bin", "fake_engine.exe", "readme.txt"])
        with open(os.path.join(self.files, "data.bin"), "rb") as f:
            self.assertTrue(data == f.read(), "data.bin differs from what was packed")
        return code

    def test_all_volumes_in_one_folder_need_no_prompt(self):
        robot = self.robot("button:&Cancel", timeout_ms=10000)
        self.assertEqual(self.run_checking_files(), 0)
        robot[1].wait(30)
        self.assertEqual(e2e.read_robot_log(robot[0]).boxes, [])

    def test_missing_volume_cancelled_launches_nothing(self):
        os.rename(self.volumes[2], self.path("aside.003"))
        robot = self.robot("button:&Cancel")
        result = self.run_setup(self.setup)
        boxes = self.boxes(robot)
        self.assertEqual(len(boxes), 1)
        self.assertIn("DISK #3", boxes[0].text)
        self.assertEqual(result.returncode, EXIT_DECLINED)
        self.assert_no_engine()
        self.assertFalse(os.path.exists(self.workspace(self.setup)))

    def test_missing_volume_arrives_and_ok_goes_on(self):
        os.rename(self.volumes[2], self.path("aside.003"))
        robot = self.robot("button:&OK")
        run = self.start_setup(self.setup)
        self.assertTrue(e2e.wait_for_window(e2e.BOX_CLASS, 60))
        shutil.move(self.path("aside.003"), self.volumes[2])
        boxes = self.boxes(robot)
        self.assertIn("DISK #3", boxes[0].text)
        open(self.go, "w").close()
        self.assertEqual(run.wait(120), 0)
        self.assertEqual(self.engine().files, ["data.bin", "fake_engine.exe", "readme.txt"])

    def test_force_prompt_asks_for_every_further_disk(self):
        reg("add", SPAN_DISK_KEY, "/v", "ForcePrompt", "/t", "REG_SZ", "/d", "1", "/f")
        robot = self.robot("button:&OK", count=2)
        self.assertEqual(self.run_checking_files(), 0)
        boxes = self.boxes(robot)
        self.assertEqual(len(boxes), 2)
        self.assertIn("DISK #2", boxes[0].text)
        self.assertIn("DISK #3", boxes[1].text)

    def test_force_prompt_other_values_ask_nothing(self):
        reg("add", SPAN_DISK_KEY, "/v", "ForcePrompt", "/t", "REG_SZ", "/d", "1 ", "/f")
        robot = self.robot("button:&Cancel", timeout_ms=10000)
        self.assertEqual(self.run_checking_files(), 0)
        robot[1].wait(30)
        self.assertEqual(e2e.read_robot_log(robot[0]).boxes, [])

    def test_bad_checksum_shows_the_error_and_starts_nothing(self):
        flip_bytes(self.volumes[2], 100)
        robot = self.robot("button:&OK")
        result = self.run_setup(self.setup)
        boxes = self.boxes(robot)
        self.assertEqual(len(boxes), 1)
        self.assertIn("Bad CRC!", boxes[0].text)
        self.assertIn("corrupted", boxes[0].text)
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assert_no_engine()
        self.assertFalse(os.path.exists(self.workspace(self.setup)))


class ExchangedVolume(SetupCase):
    def test_a_volume_of_another_build_is_refused(self):
        # Two builds of one identity and layout: only the random data differs, and it lies in
        # volume 2, too large to carry a checksum. The first build's volume 2 is put in place
        # of the second's: same name, same size, same trailer, chunks that inflate.
        extra = ["--identity", "SAME-IDENTITY"]
        setup, volumes = self.volume_set(extra=extra)
        first_second = self.path("first.002")
        shutil.copyfile(volumes[1], first_second)
        size = os.path.getsize(os.path.join(self.files, "data.bin"))
        with open(os.path.join(self.files, "data.bin"), "wb") as f:
            f.write(os.urandom(size))
        stub = os.path.getsize(e2e.win32_exe("stub"))
        engine = os.path.getsize(os.path.join(self.files, "fake_engine.exe"))
        setup = self.build("fake_engine.exe*", ["--volume-size", str(stub + engine + 65536),
                                                "--chunk-size", "16K"] + extra)
        self.assertEqual(os.path.getsize(volumes[1]), os.path.getsize(first_second))
        self.assertEqual(e2e.run_pack(["verify", setup]).returncode, 0)
        shutil.copyfile(first_second, volumes[1])
        verify = e2e.run_pack(["verify", setup], check=False)
        self.assertNotEqual(verify.returncode, 0)
        self.assertIn("volume 2: not the volume that volume 1 lists", verify.stdout)
        self.assertNotIn("damaged", verify.stdout)  # every chunk of it is whole

        robot = self.robot("button:&OK")
        result = self.run_setup(self.path("setup.exe"))
        boxes = self.boxes(robot)
        self.assertEqual(len(boxes), 1)
        self.assertIn("Bad CRC!", boxes[0].text)
        self.assertEqual(result.returncode, EXIT_FAILED)
        self.assert_no_engine()
        self.assertFalse(os.path.exists(self.workspace(setup)))


if __name__ == "__main__":
    e2e.main()
