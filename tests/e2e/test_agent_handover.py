"""The plain agent's hand-over to its "X_" copy under Wine: the copy is made and started, a
second start leaves it alone, the switches reach it as messages, its override list survives the
hand-over, and the copy removes its own file when it ends."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ondrix_e2e as e2e  # noqa: E402

AGENT = "OxAgent.exe"
COPY = "X_" + AGENT
COPY_CLASS = ".AutoUpdate.X_OxAgent"
WM_AGENT_MSG = 1125  # WM_USER+101, the number notification 51 carries


class AgentHandOverTest(e2e.E2ETestCase):
    @classmethod
    def setUpClass(cls):
        # An agent is the stub with its package and the trailer's agent byte set; a download
        # package carries no files, so its agent is the built file with that one byte changed.
        folder = e2e.scratch_dir("test_agent_handover/agent")
        built = os.path.join(folder, "web.exe")
        e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", built, "--identity",
                      "AGENT-1", "--download-url", "http://127.0.0.1:9", "--download-file",
                      "setup.exe", "--agent-name", AGENT, "--create-agent",
                      "--update-url", "http://127.0.0.1:9", "--info-file", "agent.info"])
        with open(built, "rb") as f:
            data = bytearray(f.read())
        data[-5] = 1
        cls.agent_bytes = bytes(data)

    def setUp(self):
        super().setUp()
        self.folder = self.path("app")
        os.makedirs(self.folder)
        self.agent = os.path.join(self.folder, AGENT)
        self.copy = os.path.join(self.folder, COPY)
        with open(self.agent, "wb") as f:
            f.write(self.agent_bytes)
        self.leftover_images = [COPY]
        self.viewer = e2e.start_viewer(self.scratch)
        self.addCleanup(self.viewer.stop)

    def run_agent(self, *args):
        result = e2e.run_wine(self.agent, list(args), timeout=30)
        self.assertEqual(result.returncode, 0)
        return result

    def copy_pids(self):
        """Process ids of the copies that started, from their own start lines."""
        return [int(m.group(1)) for m in re.finditer(
            r"(\d+) ==== STUB START ====> [^\n]*%s" % re.escape(COPY), self.viewer.text())]

    def copy_lines(self, pid):
        return [line[len(str(pid)):] for line in self.viewer.lines()
                if line.startswith(str(pid) + " ")]

    def stop_copy(self):
        self.run_agent("/STOP=0")
        self.assertTrue(e2e.wait_for_window_gone(COPY_CLASS, 10), "the copy did not quit")
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(self.copy), 15),
                        "the copy's file was not removed")

    def assert_no_script_left(self, pid):
        script = os.path.join(e2e.wine_temp_dir(), "_DEL_ME_%d.BAT" % pid)
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(script), 10), script)

    def test_a_window_of_the_copys_class_does_not_silence_the_agent(self):
        # Any program can register the copy's class; only an instance of ours holds its lock.
        squatter = e2e.start_background(e2e.win32_exe("fake_engine"), [
            "--no-record", "--dialog-ms=60000", "--dialog-class=" + COPY_CLASS])
        self.addCleanup(squatter.kill)
        self.assertTrue(e2e.wait_for_window(COPY_CLASS, 30))

        self.run_agent()

        self.assertTrue(e2e.wait_until(lambda: self.copy_pids(), 15),
                        "no copy was started: " + self.viewer.text()[-2000:])
        pid = self.copy_pids()[0]
        # The copy itself does not take the squatter for another copy: it keeps running.
        time.sleep(3)
        self.assertFalse([l for l in self.copy_lines(pid) if "STUB END" in l], "the copy gave up")
        squatter.kill()
        self.stop_copy()

    def test_copy_is_made_kept_on_a_second_start_and_removes_itself_on_stop(self):
        self.run_agent()
        self.assertTrue(e2e.wait_for_window(COPY_CLASS, 10), "no copy window")
        self.assertTrue(os.path.exists(self.copy))
        copy_stat = os.stat(self.copy)

        # A second plain start while the copy runs leaves it as it is and ends.
        self.run_agent()
        self.assertTrue(e2e.window_exists(COPY_CLASS))
        self.assertEqual(os.stat(self.copy).st_mtime_ns, copy_stat.st_mtime_ns)
        self.assertEqual(len(self.copy_pids()), 1, self.viewer.text())

        self.stop_copy()
        pid = self.copy_pids()[0]
        lines = self.copy_lines(pid)
        self.assertIn(" AutoUpdateTimerCount=-2", lines)
        self.assert_no_script_left(pid)

    def test_test_switch_starts_a_copy_that_checks_and_quits(self):
        self.run_agent("/TEST=1")
        # Code 31 raised the counter to 1 before the first tick, and wm_ShutDown 2 ends the
        # copy on its third tick.
        self.assertTrue(e2e.wait_until(lambda: self.copy_pids(), 10), self.viewer.text())
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(self.copy), 20),
                        "the copy did not end and remove itself")
        pid = self.copy_pids()[0]
        counts = [line for line in self.copy_lines(pid) if "AutoUpdateTimerCount=" in line]
        self.assertEqual(counts, [" AutoUpdateTimerCount=%d" % n for n in (2, 3, 4)],
                         self.viewer.text())
        self.assertFalse(e2e.window_exists(COPY_CLASS))

    def test_host_registers_through_the_plain_agent_and_sends_codes(self):
        record = self.path("host.txt")
        # No copy runs yet: the plain agent makes it and must wait for its window, or the
        # registration would be lost. The host then ends the copy with code 30.
        host = e2e.start_background(e2e.win32_exe("host_recorder"), [
            "--out=" + e2e.wine_path(record), "--agent=" + e2e.wine_path(self.agent),
            "--send=7:0", "--send=30:0", "--end-on=43", "--timeout-ms=20000"])
        self.assertEqual(host.wait(30), 0)
        lines = e2e.read_text(record).splitlines()
        notes = [line for line in lines if line.startswith(("notify=", "reply="))]
        self.assertEqual(notes[1:], ["notify=%d,%d" % (51, WM_AGENT_MSG), "reply=7,0,0",
                                     "reply=30,0,0", "notify=43,0"], lines)
        self.assertRegex(notes[0], r"^notify=50,[1-9]\d*$")
        self.assertIn("end=1", lines)
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(self.copy), 15))

    def test_override_list_and_delay_reach_the_copy(self):
        flags = "|255|1|255|255|255|0|255|255|"
        self.run_agent("/TRANSIENT=" + flags, "/DELAY=10")
        self.assertTrue(e2e.wait_until(lambda: self.copy_pids(), 10), self.viewer.text())
        pid = self.copy_pids()[0]
        self.assertTrue(e2e.wait_until(
            lambda: " AutoUpdateTimerCount=-9" in self.copy_lines(pid), 10), self.viewer.text())
        self.assertIn(" TRANSIENTx=" + flags, self.copy_lines(pid))
        self.stop_copy()

        # The copy started by itself with a partial list keeps the rest unset.
        with open(self.copy, "wb") as f:
            f.write(self.agent_bytes)
        e2e.start_background(self.copy, ["/TRANSIENTx=|1|7|"])
        self.assertTrue(e2e.wait_until(lambda: len(self.copy_pids()) == 2, 10))
        pid = self.copy_pids()[1]
        self.assertTrue(e2e.wait_until(
            lambda: " TRANSIENTx=|1|7|255|255|255|255|255|255|" in self.copy_lines(pid), 10),
            self.viewer.text())
        self.stop_copy()


if __name__ == "__main__":
    e2e.main()
