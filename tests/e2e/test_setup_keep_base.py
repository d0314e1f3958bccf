"""A first setup built with --keep-base, run under Wine: beside the agent copy it writes into the
workspace it leaves itself, byte for byte as published (a signed file with its certificate
table), as X_Base\\base.exe, for the engine to install with the agent. Without the option no
base is written, nor by a volume set. (A web stub's base is tested with download mode.)"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ondrix_e2e as e2e  # noqa: E402
import setup_e2e  # noqa: E402
import test_signed_downloads as signing  # noqa: E402

AGENT = ["--create-agent", "--agent-name", "Agent.exe"]


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def setUpModule():
    signing.setUpModule()


def tearDownModule():
    signing.tearDownModule()


class KeepBaseSetupTest(setup_e2e.SetupCase):
    def workspace_while_engine_runs(self, setup):
        """Runs setup until its engine has recorded; returns the record and what the workspace
        held as its base then (None when nothing), and lets the run end."""
        go = self.path("go")
        run = self.start_setup(setup)
        self.assertTrue(e2e.wait_for_file(self.record, 60, contains="end=1"), "no engine")
        record = self.engine()
        base = os.path.join(os.path.dirname(e2e.linux_path(record.exe)), "X_Base", "base.exe")
        kept = read_bytes(base) if os.path.exists(base) else None
        open(go, "w").close()
        self.assertEqual(run.wait(60), 0)
        return record, kept

    def test_setup_leaves_itself_whole_beside_the_agent_copy(self):
        launch = "fake_engine.exe* --exit=0 --wait-file=" + e2e.wine_path(self.path("go"))
        cases = [("unsigned", AGENT + ["--keep-base"], None, True),
                 ("signed", AGENT + ["--keep-base"], "a", True),
                 ("without --keep-base", AGENT, None, False)]
        for n, (what, options, signer, keeps) in enumerate(cases):
            with self.subTest(what):
                for leftover in (self.record, self.path("go")):
                    if os.path.exists(leftover):
                        os.remove(leftover)
                setup = self.build(launch, options, name="setup_%d.exe" % n)
                if signer:
                    signing.sign(setup, signer)
                record, kept = self.workspace_while_engine_runs(setup)
                self.assertIn("Agent.exe", record.files)
                if keeps:
                    self.assertIn("X_Base", record.dirs)
                    self.assertEqual(kept, read_bytes(setup))
                else:
                    self.assertNotIn("X_Base", record.dirs)
                    self.assertIsNone(kept)


    def test_volume_set_leaves_no_base(self):
        # A first volume is no setup file an update could be rebuilt from.
        launch = "fake_engine.exe* --exit=0 --wait-file=" + e2e.wine_path(self.path("go"))
        setup, _ = self.volume_set(launch, AGENT + ["--keep-base"])
        record, kept = self.workspace_while_engine_runs(setup)
        self.assertIn("Agent.exe", record.files)
        self.assertNotIn("X_Base", record.dirs)
        self.assertIsNone(kept)

if __name__ == "__main__":
    e2e.main()
