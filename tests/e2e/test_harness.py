"""The end-to-end harness itself, without the stub: the fake engine's record and behaviour,
the debug viewer's hand-over, and the dialog robot's reading and answering (against the fake
engine's stand-in box)."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ondrix_e2e as e2e  # noqa: E402


def same_path(a, b):
    return a.rstrip("\\").lower() == b.rstrip("\\").lower()


class PathTest(e2e.E2ETestCase):
    def test_wine_and_linux_paths_round_trip(self):
        cases = [
            ("/", "Z:\\"),
            ("/work/a b/c.exe", "Z:\\work\\a b\\c.exe"),
            (os.path.join(self.scratch, "x.txt"), "Z:" + self.scratch.replace("/", "\\") + "\\x.txt"),
        ]
        for linux, windows in cases:
            with self.subTest(linux=linux):
                self.assertEqual(e2e.wine_path(linux), windows)
                self.assertEqual(e2e.linux_path(windows), linux)

    def test_drive_c_and_letter_case(self):
        drive_c = os.path.realpath(os.path.join(e2e.wine_prefix(), "drive_c"))
        self.assertEqual(e2e.linux_path("C:\\windows"), os.path.join(drive_c, "windows"))
        # Windows names ignore case; the existing Linux spelling is found.
        self.assertEqual(e2e.linux_path("c:\\WINDOWS\\System32"),
                         os.path.join(drive_c, "windows", "system32"))
        temp = e2e.wine_temp_dir()
        self.assertTrue(os.path.isdir(temp), temp)
        self.assertTrue(temp.startswith(drive_c), temp)

    def test_record_escaping_round_trips(self):
        for raw, escaped in [("a\\b", "a\\\\b"), ("x\r\ny", "x\\r\\ny"), ("\tz", "\\tz"),
                             ("\x01", "\\x01"), ("\\n", "\\\\n")]:
            with self.subTest(raw=raw):
                self.assertEqual(e2e.unescape(escaped), raw)


class FakeEngineTest(e2e.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.engine = e2e.copy_exe("fake_engine", self.scratch)
        self.record = self.path("engine.txt")
        open(self.path("payload.bin"), "wb").close()
        open(self.record, "wb").close()
        os.mkdir(self.path("sub"))

    def run_engine(self, args, **kw):
        env = {e2e.ENGINE_RECORD_VAR: e2e.wine_path(self.record)}
        return e2e.run_wine(self.engine, args, env=env, cwd=kw.get("cwd", self.scratch))

    def test_exit_code_command_line_and_folder(self):
        cases = [
            (0, ["--append-record"]),
            (7, ["--exit=7", "--append-record", "/TH_ID=_12", "with blank"]),
            (255, ["--exit=255", "--append-record", '/OriginExe="Z:\\a b\\setup.exe"']),
            (42, ["--exit=42", "--append-record", "/hide"]),
        ]
        for code, args in cases:
            with self.subTest(code=code):
                self.assertEqual(self.run_engine(args).returncode, code)
        records = e2e.parse_engine_record(self.record)
        self.assertEqual(len(records), len(cases))
        for record, (_, args) in zip(records, cases):
            self.assertTrue(record.complete)
            self.assertEqual(record.args, args)
            self.assertTrue(same_path(record.cwd, e2e.wine_path(self.scratch)), record.cwd)
            self.assertTrue(same_path(record.exe, e2e.wine_path(self.engine)), record.exe)
            self.assertIn("fake_engine.exe", record.cmdline)
            self.assertEqual(record.files, ["engine.txt", "fake_engine.exe", "payload.bin"])
            self.assertEqual(record.dirs, ["sub"])
        self.assertEqual(records[1].token, "_12")
        self.assertIn('"with blank"', records[1].cmdline)
        self.assertEqual(records[2].arg_value("/OriginExe="), '"Z:\\a b\\setup.exe"')
        self.assertEqual(len({r.pid for r in records}), len(records))

    def test_record_is_replaced_without_append_and_reports_environment(self):
        self.run_engine(["--exit=1"])
        env = {e2e.ENGINE_RECORD_VAR: e2e.wine_path(self.record), "ONDRIX_PROBE": "v a\\l"}
        e2e.run_wine(self.engine, ["--env=ONDRIX_PROBE", "--env=ONDRIX_UNSET"], env=env)
        record = e2e.engine_record(self.record)
        self.assertEqual(record.env, {"ONDRIX_PROBE": "v a\\l", "ONDRIX_UNSET": ""})

    def test_hand_over_atom_is_seen_and_removed(self):
        atom = e2e.ATOM_PREFIX + "_77"
        self.assertEqual(self.run_engine(["--no-record", "--add-atom=" + atom]).returncode, 0)
        steps = [
            (["/TH_ID=_78"], False, None),                 # another token: not its atom
            (["/TH_ID=_77"], True, None),                  # the atom outlives the adder
            (["/TH_ID=_77", "--remove-atom"], True, True),
            (["/TH_ID=_77", "--remove-atom"], False, None),
        ]
        for args, present, removed in steps:
            with self.subTest(args=args):
                self.run_engine(args)
                record = e2e.engine_record(self.record)
                self.assertEqual(record.atom_name, e2e.ATOM_PREFIX + args[0][7:])
                self.assertEqual(record.atom_present, present)
                self.assertEqual(record.atom_removed, removed)

    def test_dialog_window_lives_for_the_given_time(self):
        cls = e2e.DIALOG_CLASS_PREFIX + "_55"
        self.assertFalse(e2e.window_exists(cls))
        start = time.monotonic()
        engine = e2e.start_background(self.engine, ["/TH_ID=_55", "--dialog-ms=3000",
                                                    "--exit=4"])
        self.assertTrue(e2e.wait_for_window(cls, 15))
        self.assertTrue(e2e.wait_for_window_gone(cls, 20))
        lifetime = time.monotonic() - start
        self.assertEqual(engine.wait(20), 4)
        self.assertGreaterEqual(lifetime, 2.9)
        self.assertLess(lifetime, 15)

    def test_detached_dialog_outlives_the_engine(self):
        cls = e2e.DIALOG_CLASS_PREFIX + "_56"
        result = self.run_engine(["/TH_ID=_56", "--dialog-ms=4000", "--detach", "--exit=3"])
        self.assertEqual(result.returncode, 3)
        self.assertLess(result.seconds, 3.5)
        self.assertTrue(e2e.wait_for_window(cls, 10))
        self.assertTrue(e2e.wait_for_window_gone(cls, 20))
        self.assertEqual(len(e2e.parse_engine_record(self.record)), 1)  # the copy records not

    def test_dialog_window_takes_messages_like_a_main_window(self):
        cls = e2e.DIALOG_CLASS_PREFIX + "_57"
        engine = e2e.start_background(self.engine, ["/TH_ID=_57", "--dialog-ms=60000",
                                                    "--dialog-title=Product", "--exit=5"])
        out = self.path("robot.txt")
        robot = e2e.start_robot(out, "send:0x0E:0:0,leave", class_name=cls,
                                extra=["--settle-ms=300"])
        self.assertEqual(robot.wait(30), 0)
        box = e2e.read_robot_log(out).boxes[0]
        self.assertEqual((box.title, box.replies, box.closed), ("Product", [7], False))
        self.assertTrue(engine.running())
        robot = e2e.start_robot(out, "post:0x10:0:0", class_name=cls, extra=["--settle-ms=300"])
        self.assertEqual(robot.wait(30), 0)   # WM_CLOSE ends the window and the engine
        self.assertEqual(engine.wait(20), 5)

    def test_wait_file_holds_the_engine(self):
        gate = self.path("go")
        engine = e2e.start_background(self.engine, ["--wait-file=" + e2e.wine_path(gate),
                                                    "--exit=9"],
                                      env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(self.record)})
        self.assertTrue(e2e.wait_for_file(self.record, 20, contains="end=1"))
        time.sleep(1)
        self.assertTrue(engine.running())
        open(gate, "w").close()
        self.assertEqual(engine.wait(20), 9)


class PackTest(e2e.E2ETestCase):
    def test_setup_with_the_fake_engine_is_built_and_listed(self):
        files = self.path("files")
        os.mkdir(files)
        e2e.copy_exe("fake_engine", files, "Engine.exe")
        with open(os.path.join(files, "readme.txt"), "w") as f:
            f.write("hello\n")
        setup = self.path("setup.exe")
        e2e.build_setup(setup, [os.path.join(files, "Engine.exe"),
                                os.path.join(files, "readme.txt")], "Engine.exe* --exit=3")
        listing = e2e.run_pack(["list", setup]).stdout
        self.assertIn("Engine.exe", listing)
        self.assertIn("readme.txt", listing)
        failed = e2e.run_pack(["list", self.path("missing.exe")], check=False)
        self.assertNotEqual(failed.returncode, 0)
        with self.assertRaises(AssertionError):
            e2e.run_pack(["list", self.path("missing.exe")])


class DebugViewerTest(e2e.E2ETestCase):
    def test_pieces_arrive_whole_and_in_order(self):
        viewer = e2e.start_viewer(self.scratch)
        pieces = ["1234 ==== STUB START ====> \r\n", "x" * 128, "tab\there, lone LF\n",
                  "ends without line end", " and continues\r\n"]
        escaped = [p.replace("\r", "\\r").replace("\n", "\\n").replace("\t", "\\t")
                   for p in pieces]
        self.assertEqual(e2e.send_to_viewer(*escaped[:2], escaped=True), 0)
        self.assertEqual(e2e.send_to_viewer(*escaped[2:], escaped=True), 0)
        self.assertEqual(viewer.pieces(), pieces)
        self.assertEqual(viewer.text(), "".join(pieces))
        self.assertEqual(viewer.lines(), ["1234 ==== STUB START ====> ",
                                          "x" * 128 + "tab\there, lone LF",
                                          "ends without line end and continues"])
        self.assertEqual(viewer.stop(), 0)

    def test_plain_send_keeps_backslashes(self):
        viewer = e2e.start_viewer(self.scratch)
        self.assertEqual(e2e.send_to_viewer("C:\\temp\\new"), 0)
        self.assertEqual(viewer.text(), "C:\\temp\\new")
        viewer.stop()

    def test_send_without_viewer_fails(self):
        self.assertFalse(e2e.window_exists(".OxDebug."))
        self.assertEqual(e2e.send_to_viewer("lost"), 1)

    def test_viewer_ends_by_time_out_and_by_close(self):
        viewer = e2e.start_viewer(self.scratch, "timed", timeout_ms=1500)
        self.assertEqual(viewer.process.wait(20), 0)
        viewer = e2e.start_viewer(self.scratch, "closed")
        robot = e2e.start_robot(self.path("robot.txt"), "close", class_name=".OxDebug.")
        self.assertEqual(robot.wait(30), 0)
        self.assertEqual(viewer.process.wait(20), 0)
        box = e2e.read_robot_log(self.path("robot.txt")).boxes[0]
        self.assertTrue(box.closed)
        self.assertFalse(box.visible)  # the viewer's window stays hidden


class DialogRobotTest(e2e.E2ETestCase):
    def ask(self, script, focus=0, text="Proceed?", class_name=e2e.BOX_CLASS, title="Fake box",
            runs=1, count=None):
        """Shows the stand-in box runs times, answered by the robot; (exit codes, robot code,
        robot log)."""
        out = self.path("robot.txt")
        robot = e2e.start_robot(out, script, class_name=class_name, count=count)
        engine = e2e.win32_exe("fake_engine")
        args = ["--show-box=" + text, "--box-focus=%d" % focus, "--box-class=" + class_name,
                "--box-title=" + title]
        codes = [e2e.run_wine(engine, args, timeout=60).returncode for _ in range(runs)]
        return codes, robot.wait(30), e2e.read_robot_log(out)

    def test_answers_by_button_key_character_and_close(self):
        cases = [  # script, focused button, answer (6 Yes, 7 No, 0 none)
            ("button:&Yes", 0, 6), ("button:&No", 0, 7), ("button:no", 0, 7),
            ("click:&No", 0, 7), ("key:ENTER", 0, 6), ("key:ENTER", 1, 7),
            ("key:TAB,key:ENTER", 0, 7), ("key:RIGHT,key:RIGHT,key:ENTER", 0, 6),
            ("key:LEFT,key:ENTER", 0, 7), ("key:ESCAPE", 0, 0), ("close", 0, 0),
            ("char:n", 0, 7), ("char:Y", 1, 6), ("vk:N", 0, 7), ("vk:0x59", 1, 6),
        ]
        for script, focus, answer in cases:
            with self.subTest(script=script, focus=focus):
                codes, robot_code, log = self.ask(script, focus)
                self.assertEqual(codes, [answer])
                self.assertEqual((robot_code, log.result), (0, "ok"))
                self.assertEqual(len(log.boxes), 1)
                self.assertTrue(log.boxes[0].closed)
                self.assertEqual(log.boxes[0].actions, script.split(","))

    def test_records_title_text_buttons_and_geometry(self):
        codes, _, log = self.ask("button:&No", focus=1, text="First line\\r\\nSecond\\tline",
                                 title="Question")
        self.assertEqual(codes, [7])
        box = log.boxes[0]
        self.assertEqual(box.title, "Question")
        self.assertEqual(box.text.replace("\r\n", "\n").replace("\r", "\n"),
                         "First line\nSecond\tline")
        self.assertTrue(box.edit_class.upper().startswith("RICHEDIT"), box.edit_class)
        self.assertEqual(box.buttons, ["&Yes", "&No"])
        self.assertEqual((box.focus, box.focus_class.upper()), ("&No", "BUTTON"))
        self.assertTrue(box.visible)
        self.assertTrue(box.ex_style & 0x8)  # topmost
        left, top, right, bottom = box.window
        self.assertEqual((right - left, bottom - top), (360, 180))
        self.assertLess(box.client[2], 360)
        # Child rectangles are in the box's client area, as they were created.
        self.assertEqual(box.child("&Yes").rect, (200, 110, 270, 133))
        self.assertEqual(box.child("&No").rect, (270, 110, 340, 133))
        self.assertEqual(box.child("&No").style & 0xF, 1)   # the default button
        self.assertEqual(box.child("&Yes").style & 0xF, 0)
        edit = [c for c in box.children if c.cls == box.edit_class][0]
        self.assertEqual(edit.rect, (86, 30, 336, 90))

    def test_read_records_the_children_each_time(self):
        codes, _, log = self.ask("read,read,button:&No")
        self.assertEqual(codes, [7])
        reads = log.boxes[0].reads
        self.assertEqual(len(reads), 2)
        for children in reads:
            self.assertEqual([c.text for c in children if c.cls.upper() == "BUTTON"],
                             ["&Yes", "&No"])
            self.assertEqual([c.rect for c in children], [c.rect for c in log.boxes[0].children])

    def test_several_boxes_in_a_row(self):
        codes, robot_code, log = self.ask("button:&Yes;char:n", runs=3, count=3)
        self.assertEqual(codes, [6, 7, 7])  # the last script serves the remaining boxes
        self.assertEqual((robot_code, log.result), (0, "ok"))
        self.assertEqual([b.script for b in log.boxes], ["button:&Yes", "char:n", "char:n"])
        self.assertTrue(all(b.closed for b in log.boxes))

    def test_other_window_class(self):
        codes, robot_code, log = self.ask("key:ESCAPE", class_name=e2e.INFORM_CLASS)
        self.assertEqual((codes, robot_code), ([0], 0))
        self.assertEqual(log.boxes[0].title, "Fake box")

    def test_time_out_without_a_box(self):
        out = self.path("robot.txt")
        start = time.monotonic()
        robot = e2e.start_robot(out, "button:&Yes", timeout_ms=800)
        self.assertEqual(robot.wait(30), 1)
        self.assertLess(time.monotonic() - start, 15)
        log = e2e.read_robot_log(out)
        self.assertEqual((log.result, log.boxes), ("timeout", []))

    def test_missing_button_is_reported_and_box_left_open(self):
        out = self.path("robot.txt")
        robot = e2e.start_robot(out, "button:&Maybe")
        engine = e2e.start_background(e2e.win32_exe("fake_engine"), ["--show-box=Hm"])
        self.assertEqual(robot.wait(30), 3)
        log = e2e.read_robot_log(out)
        self.assertEqual(log.result, "failed")
        self.assertIn("button:&Maybe", log.boxes[0].error)
        self.assertTrue(engine.running())
        self.assertTrue(e2e.window_exists(e2e.BOX_CLASS))
        # A second robot closes it; the fake box answers 0.
        self.assertEqual(e2e.start_robot(self.path("robot2.txt"), "close").wait(30), 0)
        self.assertEqual(engine.wait(20), 0)

    def test_screenshot_shows_the_screen(self):
        robot = e2e.start_robot(self.path("robot.txt"), "sleep:3000,button:&Yes")
        engine = e2e.start_background(e2e.win32_exe("fake_engine"), ["--show-box=Look"])
        self.assertTrue(e2e.wait_for_window(e2e.BOX_CLASS, 20))
        shot = self.shot("box.png")
        with open(shot, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.assertEqual(robot.wait(30), 0)
        self.assertEqual(engine.wait(20), 6)


if __name__ == "__main__":
    e2e.main()
