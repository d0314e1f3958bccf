"""The stub's start and exit sequence, its single-instance rule, the self-removal of a
relaunched CD copy and the CD relaunch itself, seen through the stub's own console lines."""

import os
import re
import shutil
import time

import ondrix_e2e as e2e
import setup_e2e

ENVIRONMENT = r"HKCU\Environment"


def stub_copy(folder, name="plain.exe"):
    """A stub without a package, alone in a folder of its own; returns (linux, windows) paths."""
    os.makedirs(folder, exist_ok=True)
    path = e2e.copy_exe("stub", folder, name)
    return path, e2e.wine_path(path)


# A stub without a package has nothing to launch: it ends with the setup-failure code, which
# Linux sees modulo 256.
NOTHING_LAUNCHED = 1603 % 256


def lines_with(lines, text):
    return [line for line in lines if text in line]



def run_span_copy(folder, exe, env):
    """Starts the "Y_" copy at exe as its first instance does: with the handle that holds its
    folder to inherit (tests/support/span_parent); returns the copy's result."""
    return e2e.run_wine(e2e.win32_exe("span_parent"),
                        ["--folder=" + e2e.wine_path(folder), "--exe=" + e2e.wine_path(exe)],
                        env=env, timeout=90)

class StubRuntimeTest(e2e.E2ETestCase):

    def start_viewer(self):
        viewer = e2e.start_viewer(self.scratch)
        self.addCleanup(viewer.stop)
        return viewer

    def test_start_and_end_lines_reach_the_viewer(self):
        viewer = self.start_viewer()
        exe, _ = stub_copy(self.path("app"))
        result = e2e.run_wine(exe, ["/hide", "/Some=1"], timeout=60)
        self.assertEqual(result.returncode, NOTHING_LAUNCHED)
        self.assertTrue(e2e.wait_until(lambda: lines_with(viewer.lines(), "STUB END"), 10))
        lines = viewer.lines()
        start = [m for m in (re.match(r"^(\d+) ==== STUB START ====> (.*)<$", l) for l in lines)
                 if m]
        self.assertEqual(len(start), 1, lines)
        pid, command_line = start[0].groups()
        self.assertIn("plain.exe", command_line)
        self.assertTrue(command_line.rstrip().endswith("/hide /Some=1"), command_line)
        self.assertIn(pid + " ==== ThisIs_AutoUpdateProg=FALSE", lines)
        self.assertIn(pid + " ==== STUB END ====> " + command_line + "<", lines)
        end = lines.index(pid + " ==== STUB END ====> " + command_line + "<")
        self.assertEqual(lines[end + 1:end + 2], [""], "an empty line follows the end line")

    def test_relaunched_cd_copy_removes_itself_and_its_folder(self):
        viewer = self.start_viewer()
        # Where a first instance puts its copy: a workspace of its own under the temporary
        # folder. Anywhere else the span switches are ignored (test_setup_own_file).
        temp, env = self.odd_temp("cd")
        folder = os.path.join(temp, "SETUP_1")
        exe, win_exe = stub_copy(folder, "Y_setup.exe")
        result = run_span_copy(folder, exe, env)
        self.assertEqual(result.returncode, NOTHING_LAUNCHED)
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(folder), 30),
                        "the copy's folder is still there")
        self.assertIn("[ExeName]  [%s]" % win_exe, viewer.lines())

    def odd_temp(self, name):
        """A temporary folder of its own for the programs started now: Wine takes TMP and TEMP
        from the user's environment key. Returns (its path, an environment to add to)."""
        temp = self.path(name, "Temp")
        os.makedirs(temp)
        for var in ("TEMP", "TMP"):
            old = setup_e2e.reg_value(ENVIRONMENT, var)
            self.assertIsNotNone(old)
            self.addCleanup(setup_e2e.reg, "add", ENVIRONMENT, "/v", var, "/t", old[0], "/d",
                            old[1], "/f")
            setup_e2e.reg("add", ENVIRONMENT, "/v", var, "/t", "REG_SZ", "/d",
                          e2e.wine_path(temp), "/f")
        return temp, {}

    def test_self_removal_runs_nothing_planted_in_the_temporary_folder(self):
        temp, env = self.odd_temp("planted")
        ran_bat, ran_exe = self.path("ping-bat-ran.txt"), self.path("ping-exe-ran.txt")
        with open(os.path.join(temp, "ping.bat"), "w") as f:
            f.write("echo ran> \"%s\"\r\n" % e2e.wine_path(ran_bat))
        e2e.copy_exe("fake_engine", temp, "ping.exe")  # writes its record when it runs
        env[e2e.ENGINE_RECORD_VAR] = e2e.wine_path(ran_exe)
        folder = os.path.join(temp, "SETUP_1")
        exe, _ = stub_copy(folder, "Y_setup.exe")
        # A scanner that holds the file for a moment: the script has to wait and try again.
        held, release = self.path("held.txt"), self.path("release")
        holder = e2e.start_background(e2e.win32_exe("file_holder"), [
            "--file=" + e2e.wine_path(exe), "--read", "--ready=" + e2e.wine_path(held),
            "--until=" + e2e.wine_path(release)])
        self.addCleanup(holder.kill)
        self.assertTrue(e2e.wait_for_file(held, 30))

        result = run_span_copy(folder, exe, env)

        self.assertEqual(result.returncode, NOTHING_LAUNCHED)
        self.assertTrue(e2e.wait_until(
            lambda: any(n.startswith("_DEL_ME_") for n in os.listdir(temp)), 10), "no script")
        # Long enough for a failed attempt and the pause before the next one.
        time.sleep(1.5)
        self.assertTrue(os.path.exists(exe), "the held file went")
        open(release, "w").close()
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(folder), 30),
                        "the copy's folder is still there")
        self.assertFalse(os.path.exists(ran_bat), "the planted ping.bat ran")
        self.assertFalse(os.path.exists(ran_exe), "the planted ping.exe ran")

    def test_self_removal_works_under_a_temporary_folder_with_blank_ampersand_and_umlaut(self):
        # "ü" has an OEM form the script is written in; "€" has none (code page 437) and is
        # reached through the short name.
        temp, env = self.odd_temp("Ann Lee & M\u00fcller (x) @y^z \u20ac")
        # The relaunched CD copy lives in a workspace under the temporary folder.
        folder = os.path.join(temp, "SETUP_1")
        exe, win_exe = stub_copy(folder, "Y_setup.exe")
        viewer = self.start_viewer()

        result = run_span_copy(folder, exe, env)

        self.assertEqual(result.returncode, NOTHING_LAUNCHED)
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(folder), 30),
                        "the copy's folder is still there")
        # The viewer reads the program's ANSI text as latin-1.
        self.assertIn("[ExeName]  [%s]" % win_exe.encode("cp1252").decode("latin-1"),
                      viewer.lines())
        # Only the script's own folder may stay (Wine's interpreter holds its script to the
        # end), and then empty.
        for name in os.listdir(temp):
            self.assertTrue(name.startswith("_DEL_ME_"), name)
            self.assertTrue(e2e.wait_until(
                lambda: not os.listdir(os.path.join(temp, name)), 10), name)

    def test_self_removal_works_under_a_temporary_folder_with_percent_signs(self):
        # On the interpreter's own command line "%PATH%" would be expanded, and a "%" has no
        # escape there: the script's path must not stand on it.
        temp, env = self.odd_temp("p%PATH%q 100%")
        folder = os.path.join(temp, "SETUP_1")
        exe, _ = stub_copy(folder, "Y_setup.exe")

        result = run_span_copy(folder, exe, env)

        self.assertEqual(result.returncode, NOTHING_LAUNCHED)
        self.assertTrue(e2e.wait_until(lambda: not os.path.exists(folder), 30),
                        "the copy's folder is still there")
        for name in os.listdir(temp):
            self.assertTrue(name.startswith("_DEL_ME_"), name)
            self.assertTrue(e2e.wait_until(
                lambda: not os.listdir(os.path.join(temp, name)), 10), name)

    def test_cd_package_restarts_from_a_workspace_copy(self):
        viewer = self.start_viewer()
        payload = self.path("payload")
        os.makedirs(payload)
        with open(os.path.join(payload, "readme.txt"), "w") as f:
            f.write("disk one\n")
        setup = self.path("cd", "setup.exe")
        os.makedirs(os.path.dirname(setup))
        e2e.build_setup(setup, [payload], "readme.txt*", ["--span-cd", "--identity", "cdtest"])
        win_setup = e2e.wine_path(setup)
        shutil.copyfile(setup, setup + ".001")  # the disc carries the first volume by name
        result = e2e.run_wine(setup, [], timeout=60)
        self.assertEqual(result.returncode, 0)

        def copy_done():
            return lines_with(viewer.lines(), "[ExeName]")
        self.assertTrue(e2e.wait_until(copy_done, 60), viewer.lines())
        lines = viewer.lines()
        starts = lines_with(lines, " ==== STUB START ====> ")
        self.assertEqual(len(starts), 2, lines)
        # The copy inherits the handle that holds its workspace, and is told its value.
        self.assertRegex(starts[1], r' /SpanCdLvl=2 /SpanHold=\d+ /SpanDiskFName1="%s\.001" '
                         r'/OriginExe="%s"<$' % (re.escape(win_setup), re.escape(win_setup)))
        copy = re.search(r'STUB START ====> "([^"]+)"', starts[1]).group(1)
        self.assertTrue(copy.endswith("\\Y_setup.exe"), copy)
        workspace = copy[:copy.rindex("\\")]
        self.assertRegex(workspace.split("\\")[-1], r"^SETUP_\d+$")
        self.assertIn("[ExeName]  [%s]" % copy, lines)
        # The copy removes itself and the workspace once it has ended.
        self.assertTrue(e2e.wait_until(
            lambda: not os.path.exists(e2e.linux_path(workspace)), 30), workspace)
        self.assertTrue(os.path.exists(setup))


if __name__ == "__main__":
    e2e.main()
