"""The plain agent's logon task under Wine: "/REGISTER" and "/UNREGISTER" do only that and end.
Wine runs the agent elevated (its manifest asks for it) and reads every folder back as its
user's, so an elevated agent in a folder the user made is refused, as Windows refuses it: every
unelevated program of that user could replace the file the task would run with the highest
rights. The granted registration is shown in the Win32 tests under the unelevated rules. Wine's
task scheduler keeps a task as a file of its name under system32\\tasks, which "/UNREGISTER"
removes."""

import os
import re

import agent_e2e as ag
import ondrix_e2e as e2e

# A folder name with a blank and "&", as an installation may choose.
PRODUCT_FOLDER = "Smith & Sons Tools"

# A task as the scheduler keeps it, planted where a registration would have left it.
TASK_XML = """<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <Actions Context="Author"><Exec><Command>"C:\\agent.exe"</Command></Exec></Actions>
</Task>
"""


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

    def assert_no_copy_started(self):
        self.assertFalse(os.path.exists(os.path.join(self.folder, ag.COPY)))
        self.assertFalse(e2e.window_exists(ag.COPY_CLASS))
        self.assertNotIn(" CreateAndRun_X_Exe", self.viewer.text())

    def removed_name(self):
        """The task name of the last "removed" line."""
        m = re.search(r" Logon task removed: (.+)$", self.task_lines()[-1])
        self.assertTrue(m, self.viewer.text())
        return m.group(1).strip()

    def test_an_elevated_agent_in_its_users_folder_is_refused(self):
        before = len(self.task_lines())
        self.assertEqual(self.run_agent(self.agent, "/REGISTER"), 1)
        lines = self.task_lines()[before:]
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("Logon task not changed: refused, other users may change the folder "
                      + ag.c_path(self.folder), lines[0])
        self.assertEqual(our_tasks(), self.tasks_before)
        self.assert_no_copy_started()

    def test_unregister_removes_the_task_of_its_own_name(self):
        # The uninstaller may run it when the task is gone already.
        self.assertEqual(self.run_agent(self.agent, "/UNREGISTER"), 0, self.viewer.text())
        name = self.removed_name()
        self.assertIn("LOGON-TASK-", name)
        # A task of that name, and another product's, as the scheduler keeps them.
        other_folder = os.path.join(os.path.dirname(self.folder), "Other")
        os.makedirs(other_folder)
        other = ag.make_agent(os.path.join(other_folder, ag.AGENT), "http://127.0.0.1:9",
                              identity="logon-task-other")
        self.assertEqual(self.run_agent(other, "/UNREGISTER"), 0, self.viewer.text())
        theirs = self.removed_name()
        self.assertNotEqual(name, theirs)
        for task in (name, theirs):
            self.registered.append(task)
            with open(os.path.join(tasks_folder(), task), "w", encoding="utf-8") as f:
                f.write(TASK_XML)
        self.assertEqual(self.run_agent(self.agent, "/unregister"), 0, self.viewer.text())
        self.assertEqual(self.removed_name(), name)
        self.assertFalse(os.path.exists(os.path.join(tasks_folder(), name)))
        self.assertTrue(os.path.isfile(os.path.join(tasks_folder(), theirs)))
        self.assert_no_copy_started()

    def test_both_switches_change_nothing(self):
        self.assertEqual(self.run_agent(self.agent, "/REGISTER", "/UNREGISTER"), 1)
        self.assertIn("cannot be given together", self.task_lines()[-1])
        self.assertEqual(our_tasks(), self.tasks_before)
        self.assert_no_copy_started()

if __name__ == "__main__":
    e2e.main()
