"""The agent copy's one-second schedule under Wine: test mode, the start delay, the probe
interval's special values, probe requests by agent code during a probe and the INFO-only
download.
The copy runs from a folder of the Wine prefix against the local HTTP server; its console lines
come through the debug viewer. Nothing talks to any address but 127.0.0.1."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agent_e2e as ag  # noqa: E402
import agent_files  # noqa: E402
import ondrix_e2e as e2e  # noqa: E402


class AgentScheduleTest(ag.AgentTestCase):
    def setUp(self):
        super().setUp()
        # Version 100 is offered again: the chain stops at the version test, no cycle runs.
        agent_files.write_info(self.server.root, ag.INFO, {"NewSetup": {"VersionNew": 100}})
        self.viewer = e2e.start_viewer(self.scratch)
        self.addCleanup(self.viewer.stop)

    def start_copy(self, original, args=(), update_url=None):
        """Installs the agent with its settings and starts its "X_" copy directly."""
        ag.write_settings(self.folder, original)
        copy = ag.make_agent(os.path.join(self.folder, ag.COPY), update_url or self.server.url)
        self.copy = e2e.start_background(copy, list(args))
        self.assertTrue(e2e.wait_for_window(ag.COPY_CLASS, 15), "the copy has no window")

    def lines(self):
        return ag.copy_lines(self.viewer)

    def wait_for_count(self, count, timeout):
        line = " AutoUpdateTimerCount=%d" % count
        self.assertTrue(ag.wait_for_line(self.viewer, lambda t: t == line, timeout),
                        "no tick %d: %s" % (count, self.lines()[-5:]))

    def last_count(self):
        counts = [t for t in self.lines() if t.startswith(" AutoUpdateTimerCount=")]
        return int(counts[-1].split("=")[1]) if counts else None

    def stop_copy(self):
        self.assertTrue(ag.stop_copy(self.path("stop.txt")), "the copy did not stop")

    def fires(self):
        return ag.fire_times(self.lines())

    def test_test_mode_of_today_probes_the_folder_every_five_seconds(self):
        local = ag.agent_folder("test-mode-location")
        agent_files.write_info(local, ag.INFO, {"NewSetup": {"VersionNew": 100}})
        ag.set_test_mode(self, ag.date_text(time.time()), e2e.wine_path(local))
        self.start_copy({"ProbeSecondsInterval": 3600})

        self.assertTrue(e2e.wait_until(lambda: len(self.fires()) >= 3, 25, 0.2), self.lines())
        self.stop_copy()
        fires = self.fires()
        gaps = [b - a for a, b in zip(fires, fires[1:])]
        self.assertTrue(all(5 <= g <= 7 for g in gaps), gaps)
        self.assertIn(" DownloadFileAU: %s\\%s" % (e2e.wine_path(local), ag.INFO),
                      self.viewer.lines())
        self.assertEqual(self.server.requests(ag.INFO), [], "test mode went to the web server")
        # Between two probes the schedule said no.
        self.assertIn(" ShotTimeStatus=0", self.lines())

    def test_yesterdays_test_mode_is_off_and_the_sleep_switch_delays_a_once_per_run_probe(self):
        local = ag.agent_folder("test-mode-location")
        ag.set_test_mode(self, ag.date_text(time.time() - 86400), e2e.wine_path(local))
        self.start_copy({"ProbeSecondsInterval": 0}, ["/SleepX=10"])

        self.assertTrue(e2e.wait_until(lambda: self.fires(), 20, 0.2), self.lines())
        self.wait_for_count(4, 10)
        self.stop_copy()
        lines = self.lines()
        counts = [int(t.split("=")[1]) for t in lines if t.startswith(" AutoUpdateTimerCount=")]
        self.assertEqual(counts[:11], list(range(-9, 2)), "not counted up from -10")
        first = next(i for i, t in enumerate(lines) if t.startswith(" Fire  "))
        self.assertEqual(ag.tick_count_before(lines, first), 1, "not the eleventh tick")
        self.assertEqual(len(self.fires()), 1, "interval 0 probes once per run")
        self.assertTrue(self.server.requests(ag.INFO), "test mode of yesterday still held")
        self.assertIsNotNone(ag.settings_key(self.folder, "ProbeSecondsLast"))

    def test_interval_minus_one_probes_only_on_request_and_a_request_during_a_probe_waits(self):
        # The information file comes slowly, so that a request can arrive while it loads.
        slow = self.server.url + "/%s?mode=slow&piece=4&delay=300&x=" % ag.INFO
        self.start_copy({"ProbeSecondsInterval": -1}, update_url=slow)
        self.wait_for_count(3, 15)
        self.assertEqual(self.fires(), [], "interval -1 probed on schedule")
        info = os.path.join(self.folder, ag.INFO)

        # Code 32: the information file alone, no probe and nothing written.
        self.assertEqual(ag.send_codes(self.path("info.txt"), "32:0"), ["32,0,0"])
        self.assertTrue(e2e.wait_until(lambda: os.path.exists(info) and os.path.getsize(info),
                                       15, 0.1), self.viewer.lines())
        self.assertIn("-------------- JustDownloadInfoFile ---------------", self.viewer.lines())
        self.assertEqual(self.fires(), [])
        self.assertIsNone(ag.settings_key(self.folder, "ProbeSecondsLast"))

        self.assertEqual(ag.send_codes(self.path("first.txt"), "31:1"), ["31,1,0"])
        self.assertTrue(e2e.wait_until(lambda: len(self.fires()) == 1, 10, 0.1))
        self.assertEqual(ag.send_codes(self.path("second.txt"), "31:1"), ["31,1,0"])
        lines = self.lines()
        fire = max(i for i, t in enumerate(lines) if t.startswith(" Fire  "))
        self.assertFalse([t for t in lines[fire:] if t.startswith(" AutoUpdateTimerCount=")],
                         "the first probe had ended before the second request")

        self.assertTrue(e2e.wait_until(lambda: len(self.fires()) >= 2, 20, 0.2), self.lines())
        # A few more ticks: nothing asked, nothing probed.
        self.wait_for_count(self.last_count() + 3, 15)
        self.stop_copy()
        lines = self.lines()
        fires = [i for i, t in enumerate(lines) if t.startswith(" Fire  ")]
        self.assertEqual(len(fires), 2, "a third probe without a request")
        # The request waited for the first probe's end and was taken at the very next tick.
        between = [t for t in lines[fires[0]:fires[1]] if t.startswith(" AutoUpdateTimerCount=")]
        self.assertEqual(len(between), 1, lines)


if __name__ == "__main__":
    e2e.main()
