"""The plain agent's logon task under Wine: "/REGISTER" registers it under a name of the agent's
own identity and "/UNREGISTER" removes it, both doing nothing else; an agent that other users
could replace is refused. Wine's task scheduler keeps a registered task as a file of its name
under system32\\tasks (it drops the trigger and the action, whose text is shown natively)."""

import os
import re
import stat

import agent_e2e as ag
import ondrix_e2e as e2e

# A folder name with a blank and "&", as an installation may choose.
PRODUCT_FOLDER = "Smith & Sons Tools"


def tasks_folder():
    return os.path.join(e2e.wine_prefix(), "drive_c", "windows", "system32", "tasks")


def our_tasks():
    """The test agents' tasks that the scheduler keeps."""
    folder = tasks_folder()
    names = os.listdir(folder) if os.path.isdir(folder) else []
    return [n for n in names if n.startswith("Ondrix AutoUpdate LOGON-TASK-")]


class AgentLogonTaskTest(ag.AgentTestCase):
    def setUp(self):
        super().setUp()
        self.viewer = e2e.start_viewer(self.scratch)
        self.addCleanup(self.viewer.stop)
        self.folder = os.path.join(self.folder, PRODUCT_FOLDER)
        os.makedirs(self.folder)
        self.agent = ag.make_agent(os.path.join(self.folder, ag.AGENT), "http://127.0.0.1:9",
                                   identity="LOGON-TASK-" + self.id().split(".")[-1][-20:])
        self.registered = []
        self.addCleanup(self.remove_registered)
        self.tasks_before = our_tasks()

    def remove_registered(self):
        for name in self.registered:
            path = os.path.join(tasks_folder(), name)
            if os.path.exists(path):
                os.remove(path)

    def run_agent(self, agent, *args):
        return e2e.run_wine(ag.c_path(agent), list(args), timeout=60).returncode

    def task_lines(self):
        return [line for line in self.viewer.lines() if " Logon task " in line]

    def registered_name(self, start=0):
        """The task name of the first "registered" line after the first `start` task lines."""
        for line in self.task_lines()[start:]:
            m = re.search(r" Logon task registered: (.+)$", line)
            if m:
                self.registered.append(m.group(1).strip())
                return self.registered[-1]
        self.fail("no registration line: %s" % self.viewer.text())

    def assert_no_copy_started(self):
        self.assertFalse(os.path.exists(os.path.join(self.folder, ag.COPY)))
        self.assertFalse(e2e.window_exists(ag.COPY_CLASS))
        self.assertNotIn(" CreateAndRun_X_Exe", self.viewer.text())

    def test_register_replace_and_remove(self):
        self.assertEqual(self.run_agent(self.agent, "/REGISTER"), 0, self.viewer.text())
        name = self.registered_name()
        self.assertIn("LOGON-TASK-", name)
        task = os.path.join(tasks_folder(), name)
        self.assertTrue(os.path.isfile(task), our_tasks())
        # Of the definition Wine keeps the settings: ours reached it (not its defaults).
        with open(task, encoding="utf-8-sig") as f:
            kept = f.read()
        for setting in ("<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
                        "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
                        "<Priority>5</Priority>"):
            self.assertIn(setting, kept)
        self.assert_no_copy_started()

        # Registering again replaces the task: still the one task of that name.
        self.assertEqual(self.run_agent(self.agent, "/register"), 0, self.viewer.text())
        self.assertEqual(self.registered_name(1), name)
        self.assertTrue(os.path.isfile(task))

        self.assertEqual(self.run_agent(self.agent, "/UNREGISTER"), 0, self.viewer.text())
        self.assertFalse(os.path.exists(task))
        self.assertIn(" Logon task removed: " + name, self.task_lines()[-1])
        # The uninstaller may run it when the task is gone already.
        self.assertEqual(self.run_agent(self.agent, "/UNREGISTER"), 0, self.viewer.text())
        self.assert_no_copy_started()

    def test_two_products_keep_their_own_tasks(self):
        other_folder = os.path.join(os.path.dirname(self.folder), "Other")
        os.makedirs(other_folder)
        other = ag.make_agent(os.path.join(other_folder, ag.AGENT), "http://127.0.0.1:9",
                              identity="logon-task-other")
        self.assertEqual(self.run_agent(self.agent, "/REGISTER"), 0, self.viewer.text())
        self.assertEqual(self.run_agent(other, "/REGISTER"), 0, self.viewer.text())
        ours, theirs = self.registered_name(0), self.registered_name(1)
        self.assertNotEqual(ours, theirs)
        self.assertEqual(self.run_agent(other, "/UNREGISTER"), 0, self.viewer.text())
        self.assertTrue(os.path.isfile(os.path.join(tasks_folder(), ours)))
        self.assertFalse(os.path.exists(os.path.join(tasks_folder(), theirs)))

    def test_refuses_an_agent_others_could_replace(self):
        # Wine keeps what Everyone may do as the mode bits: a folder (or one above it) that all
        # may write, or the file itself.
        parent = os.path.dirname(self.folder)
        cases = [(self.folder, "folder " + ag.c_path(self.folder)),
                 (parent, "folder " + ag.c_path(parent)),
                 (self.agent, "file " + ag.c_path(self.agent))]
        for path, named in cases:
            with self.subTest(path=path):
                mode = os.stat(path).st_mode
                os.chmod(path, mode | stat.S_IWOTH | stat.S_IWGRP)
                try:
                    before = len(self.task_lines())
                    self.assertEqual(self.run_agent(self.agent, "/REGISTER"), 1)
                    lines = self.task_lines()[before:]
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn("Logon task not changed: refused, other users may change the "
                                  + named, lines[0])
                finally:
                    os.chmod(path, mode)
        self.assertEqual(our_tasks(), self.tasks_before)
        self.assert_no_copy_started()

    def test_both_switches_change_nothing(self):
        self.assertEqual(self.run_agent(self.agent, "/REGISTER", "/UNREGISTER"), 1)
        self.assertIn("cannot be given together", self.task_lines()[-1])
        self.assertEqual(our_tasks(), self.tasks_before)
        self.assert_no_copy_started()

if __name__ == "__main__":
    e2e.main()
