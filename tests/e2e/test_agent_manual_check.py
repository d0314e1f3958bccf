"""Manual checks under Wine, as the plain agent's "/TEST=2" asks for them: the question before
the check and the report of a check that found nothing to do, with and without test mode.
Nothing talks to any address but 127.0.0.1: the update location is a closed local port."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent_e2e as ag  # noqa: E402
import agent_files  # noqa: E402
import ondrix_e2e as e2e  # noqa: E402


class AgentManualCheckTest(ag.AgentTestCase):
    def test_manual_check_without_a_server_reports_why(self):
        port = ag.closed_port()
        ag.write_settings(self.folder, {"ProbeSecondsInterval": -1})
        agent = ag.make_agent(os.path.join(self.folder, ag.AGENT), "http://127.0.0.1:%d" % port)
        robot = e2e.start_robot(self.path("robot.txt"), "button:&Yes;button:&OK", count=2,
                                timeout_ms=30000)
        # A host that follows the check: the plain agent hands its window on to the copy.
        host = self.path("host.txt")
        e2e.run_wine(e2e.win32_exe("host_recorder"), [
            "--out=" + e2e.wine_path(host), "--end-on=43", "--timeout-ms=40000",
            '--run="%s" /TEST=2 /WM_MSG={hwnd}:{message}' % e2e.wine_path(agent)], timeout=60)

        self.assertEqual(robot.wait(60), 0, e2e.read_text(self.path("robot.txt")))
        question, report = e2e.read_robot_log(self.path("robot.txt")).boxes
        self.assertIn("Check for Product?[from the web]Go on?", question.text)
        self.assertEqual(question.title, "Confirm")
        self.assertEqual(report.title, "Error")
        self.assertNotIn("NOTHING-NEW", report.text)
        self.assertIn("127.0.0.1:%d/%s" % (port, ag.INFO), report.text)
        # The copy ends by itself after the check (the plain agent asked for it) and removes
        # its file.
        self.assertTrue(e2e.wait_until(
            lambda: not os.path.exists(os.path.join(self.folder, ag.COPY)), 20, 0.2))
        self.assertIsNotNone(ag.settings_key(self.folder, "ProbeSecondsLast"))
        with open(host, encoding="latin-1") as f:
            notes = [n for n in re.findall(r"^notify=(\d+),", f.read(), re.M)
                     if n in ("40", "43")]
        self.assertEqual(notes, ["40", "40", "43"])

    def test_manual_check_in_test_mode_finding_nothing_says_so_with_the_developer_detail(self):
        local = ag.agent_folder("test-mode-location")
        ag.set_test_mode(self, ag.date_text(time.time()), e2e.wine_path(local))
        ag.write_settings(self.folder, {"ProbeSecondsInterval": -1})
        # Outside test mode the agent would ask the server; in test mode it must not, and the
        # missing information file in the folder is no download error to complain about.
        agent_files.write_info(self.server.root, ag.INFO, {"NewSetup": {"VersionNew": 101}})
        agent = ag.make_agent(os.path.join(self.folder, ag.AGENT), self.server.url)
        robot = e2e.start_robot(self.path("robot.txt"), "button:&Yes;button:&OK", count=2,
                                timeout_ms=30000)
        e2e.run_wine(agent, ["/TEST=2"], env={"DVX": "674"}, timeout=30)

        self.assertEqual(robot.wait(60), 0, e2e.read_text(self.path("robot.txt")))
        question, report = e2e.read_robot_log(self.path("robot.txt")).boxes
        # A local location leaves the web part out; the note says test mode holds.
        self.assertIn("Check for Product?Go on?", question.text)
        self.assertNotIn("[from the web]", question.text)
        self.assertIn("Test Mode", question.text)
        self.assertEqual(report.title, "Attention")
        self.assertRegex(report.text, r"^NOTHING-NEW\s+\(0 - [^)]+\)")
        self.assertEqual(self.server.requests(ag.INFO), [], "test mode asked the web server")


if __name__ == "__main__":
    e2e.main()
