"""A stub built for download, run under Wine against the local test server: it fetches its setup
file (or takes the one beside it), checks that the file is paired with it, extracts and launches
it, and reports what went wrong otherwise. Nothing talks to any address but 127.0.0.1."""

import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ondrix_e2e as e2e  # noqa: E402

PAIR = "PAIR-ONE"
# A fixed, whole-second time stamp for the stub, so that the agent copy's can be compared.
STUB_TIME = 1700000000

# Linux keeps only the low 8 bits of a Windows exit code.
DECLINED = 1602 & 0xFF
FAILED = 1603 & 0xFF


def empty_token(filler):
    """A 34-character token whose identity run is empty: key bytes that cancel, L + T = 13."""
    d = [0x11, 6, 7] + [filler] * 12 + [0, 0x11]
    d[15] = sum(d[:15] + d[16:]) % 256
    return "".join(chr(ord("0123456789ABCDEF"[b >> 4]) + 50) + chr(ord("0123456789ABCDEF"[b & 15]) + 50)
                   for b in d)


class DownloadModeTest(e2e.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server = e2e.LocalServer(self.scratch)
        self.addCleanup(self.server.stop)
        self.record = self.path("engine.txt")
        self.engine_env = {e2e.ENGINE_RECORD_VAR: e2e.wine_path(self.record)}
        self.engine = e2e.copy_exe("fake_engine", self.scratch, "engine.exe")
        self.stub_dir = self.path("stub")
        os.makedirs(self.stub_dir)
        self.temp_setup = os.path.join(e2e.wine_temp_dir(), "setup.exe")
        self.remove(self.temp_setup)
        # A download that ended short keeps its folder for the next run of its stub; the next
        # test must not find it.
        before = set(os.listdir(e2e.wine_temp_dir()))
        self.addCleanup(self.remove_new_download_folders, before)

    @staticmethod
    def remove_new_download_folders(before):
        temp = e2e.wine_temp_dir()
        for name in set(os.listdir(temp)) - before:
            path = os.path.join(temp, name)
            if not name.startswith("DOWNLOAD_"):
                continue
            if os.path.islink(path):
                os.remove(path)
            else:
                os.chmod(path, 0o700)
                shutil.rmtree(path, ignore_errors=True)

    @staticmethod
    def remove(path):
        if os.path.exists(path):
            os.remove(path)

    def setup_file(self, path, engine_args, identity=PAIR, padding=0):
        """A setup file whose engine runs with engine_args; padding adds a stored file of that
        many bytes, to make the download take long enough to watch."""
        inputs = [self.engine]
        if padding:
            filler = self.path("filler.bin")
            with open(filler, "wb") as f:
                f.write(os.urandom(padding))
            inputs.append(filler)
        e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", path, "--level", "0",
                      "--launch", "engine.exe* " + engine_args, "--download-identity", identity]
                     + inputs)
        return path

    def served_setup(self, engine_args, **kw):
        return self.setup_file(os.path.join(self.server.root, "setup.exe"), engine_args, **kw)

    def download_stub(self, *options, location=None, name="web.exe"):
        stub = os.path.join(self.stub_dir, name)
        e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", stub, "--identity", "WEB-1",
                      "--download-url", location or self.server.location()] + list(options))
        os.utime(stub, (STUB_TIME, STUB_TIME))
        return stub

    def run_stub(self, stub, args=(), timeout=90):
        return e2e.run_wine(stub, args, env=self.engine_env, timeout=timeout)

    def start_stub(self, stub, args=()):
        return e2e.start_background(stub, args, env=self.engine_env)

    def box_robot(self, name, script):
        out = self.path(name)
        return out, e2e.start_robot(out, script=script, timeout_ms=60000)

    def no_engine(self):
        self.assertFalse(os.path.exists(self.record), "the engine was started")

    def downloads(self, name="setup.exe"):
        # The name ends the address, in the path or (after a query location) in the query.
        return [r for r in self.server.requests() if r.endswith("/" + name)]

    def wait_for_download(self, name="setup.exe", timeout=30):
        # The first request is the client's connection probe; the second is the download.
        self.assertTrue(e2e.wait_until(lambda: len(self.downloads(name)) >= 2, timeout),
                        self.server.requests())

    def robot_sees_stub_window(self, stub, name, script):
        """Lets the robot look at (and act on) the status window, whose class is the stub's
        full path; returns what it saw."""
        out = self.path(name)
        robot = e2e.start_robot(out, script=script, class_name=e2e.wine_path(stub),
                                timeout_ms=20000, extra=["--settle-ms=100"])
        robot.wait(60)
        log = e2e.read_robot_log(out)
        self.assertEqual(len(log.boxes), 1, log.result)
        return log.boxes[0]

    def test_downloads_paired_setup_launches_it_and_deletes_it(self):
        self.served_setup("--exit=6")
        stub = self.download_stub("--download-setup", os.path.join(self.server.root, "setup.exe"),
                                  "--download-always")
        # A different setup of the same pairing lies beside the stub; it must not be used.
        self.setup_file(os.path.join(self.stub_dir, "setup.exe"), "--exit=5")
        with open(os.path.join(self.stub_dir, "setup.exe"), "rb") as f:
            beside = f.read()

        result = self.run_stub(stub, ["/Extra"])

        self.assertEqual(result.returncode, 6)
        record = e2e.engine_record(self.record)
        self.assertIn("/Extra", record.args)
        self.assertEqual(record.arg_value("/OriginExe="), e2e.wine_path(stub))
        self.assertTrue(self.downloads(), self.server.requests())
        self.assertFalse(os.path.exists(self.temp_setup), "the download was not deleted")
        with open(os.path.join(self.stub_dir, "setup.exe"), "rb") as f:
            self.assertEqual(f.read(), beside)

    def test_download_touches_nothing_planted_in_the_temporary_folder(self):
        # Another user may have prepared the old download names in the shared folder: the
        # destination and a "partial" leftover of it. Neither is continued, replaced or removed.
        self.served_setup("--exit=6")
        planted = {self.temp_setup: b"planted setup", self.temp_setup + ".1234": b"planted part"}
        for path, data in planted.items():
            with open(path, "wb") as f:
                f.write(data)
            self.addCleanup(self.remove, path)
        stub = self.download_stub("--download-setup", os.path.join(self.server.root, "setup.exe"),
                                  "--download-always")
        before = set(os.listdir(e2e.wine_temp_dir()))

        result = self.run_stub(stub, ["/hide"])

        self.assertEqual(result.returncode, 6)
        self.assertEqual(len(self.downloads()), 2, self.server.requests())
        for path, data in planted.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, path)
        # The download's own folder went with the file in it.
        self.assertEqual(set(os.listdir(e2e.wine_temp_dir())) - before, set())

    def test_setup_beside_an_unsigned_elevated_stub_is_downloaded_and_agent_copy_is_made(self):
        # Wine runs the stub elevated, as its manifest asks. Unsigned, it has no signer to hold
        # a file against: one lying beside it (any program may have put it into the folder) is
        # not taken, the setup is downloaded instead.
        go = self.path("go")
        beside = self.setup_file(os.path.join(self.stub_dir, "setup.exe"), "--exit=4")
        with open(beside, "rb") as f:
            beside_bytes = f.read()
        self.served_setup("--exit=5 --wait-file=" + e2e.wine_path(go))
        stub = self.download_stub("--download-file", "setup.exe", "--download-identity", PAIR,
                                  "--create-agent", "--agent-name", "Agent.exe")
        with open(stub, "rb") as f:
            stub_bytes = f.read()

        run = self.start_stub(stub)
        self.assertTrue(e2e.wait_for_file(self.record, 60, contains="end=1"), "no engine")
        # The engine is running: the agent copy must already lie in its folder.
        record = e2e.engine_record(self.record)
        self.assertIn("Agent.exe", record.files)
        agent = os.path.join(os.path.dirname(e2e.linux_path(record.exe)), "Agent.exe")
        self.assertEqual(os.stat(agent).st_mtime, STUB_TIME)
        with open(agent, "rb") as f:
            agent_bytes = f.read()
        expected = bytearray(stub_bytes)
        expected[-5] = 1  # the trailer's agent flag
        self.assertEqual(agent_bytes, bytes(expected))
        open(go, "w").close()

        self.assertEqual(run.wait(60), 5)
        self.assertEqual(len(self.downloads()), 2, self.server.requests())
        with open(beside, "rb") as f:
            self.assertEqual(f.read(), beside_bytes)
        self.assertFalse(os.path.exists(os.path.dirname(agent)), "workspace left behind")

    def test_web_stub_with_keep_base_leaves_the_downloaded_setup_file_not_itself(self):
        go = self.path("go")
        served = self.served_setup("--exit=5 --wait-file=" + e2e.wine_path(go))
        stub = self.download_stub("--download-file", "setup.exe", "--download-identity", PAIR,
                                  "--download-always", "--create-agent", "--agent-name",
                                  "Agent.exe", "--keep-base")
        run = self.start_stub(stub)
        self.assertTrue(e2e.wait_for_file(self.record, 60, contains="end=1"), "no engine")
        record = e2e.engine_record(self.record)
        self.assertIn("Agent.exe", record.files)
        self.assertIn("X_Base", record.dirs)
        base = os.path.join(os.path.dirname(e2e.linux_path(record.exe)), "X_Base", "base.exe")
        with open(base, "rb") as f, open(served, "rb") as g:
            self.assertEqual(f.read(), g.read())
        open(go, "w").close()
        self.assertEqual(run.wait(60), 5)

    def test_two_runs_of_one_web_stub_each_take_their_own_download_folder(self):
        # Copies of one stub at two places share the download's stable folder name: the second
        # run, finding the first's folder in use, downloads into a fresh folder of its own.
        self.served_setup("--exit=6", padding=1 << 20)
        first = self.download_stub("--download-setup", os.path.join(self.server.root, "setup.exe"),
                                   location=self.server.location("mode=slow&piece=65536&delay=50"))
        other_dir = self.path("other")
        os.makedirs(other_dir)
        second = os.path.join(other_dir, "web.exe")
        shutil.copyfile(first, second)
        one = self.start_stub(first, ["/hide"])
        self.wait_for_download()
        two = self.start_stub(second, ["/hide"])
        self.assertEqual(one.wait(120), 6)
        self.assertEqual(two.wait(120), 6)
        self.assertGreaterEqual(len(self.downloads()), 4, self.server.requests())

    def test_web_stub_named_like_its_setup_file_downloads_it(self):
        # The usual naming: the file beside the stub with the setup file's name is the stub.
        self.setup_file(os.path.join(self.server.root, "Setup.exe"), "--exit=6")
        stub = self.download_stub("--download-file", "Setup.exe", "--download-identity", PAIR,
                                  name="Setup.exe")

        result = self.run_stub(stub, ["/hide"])

        self.assertEqual(result.returncode, 6)
        self.assertEqual(len(self.downloads("Setup.exe")), 2, self.server.requests())
        self.assertTrue(os.path.exists(stub))

    def test_hidden_run_asks_nothing_and_shows_no_window(self):
        self.served_setup("--exit=7", padding=1 << 20)
        stub = self.download_stub("--download-setup", os.path.join(self.server.root, "setup.exe"),
                                  "--ask-before-download",
                                  location=self.server.location("mode=slow&piece=32768&delay=100"))
        question = e2e.start_robot(self.path("question.txt"), script="button:Yes", timeout_ms=15000)

        run = self.start_stub(stub, ["/hide"])
        self.wait_for_download()
        window = self.robot_sees_stub_window(stub, "window.txt", "leave")

        self.assertEqual(run.wait(90), 7)
        self.assertFalse(window.visible, "the status window was shown")
        question.wait(60)
        self.assertEqual(e2e.read_robot_log(self.path("question.txt")).boxes, [])
        self.assertIn("/hide", e2e.engine_record(self.record).args)

    def test_question_shows_size_zero_and_no_declines_quietly(self):
        self.served_setup("--exit=6")
        stub = self.download_stub("--download-file", "setup.exe", "--download-identity", PAIR,
                                  "--ask-before-download")
        out, robot = self.box_robot("boxes.txt", "button:No")

        result = self.run_stub(stub)

        robot.wait(60)
        boxes = e2e.read_robot_log(out).boxes
        self.assertEqual(len(boxes), 1, boxes)
        self.assertIn("Size: 0.000 MB", boxes[0].text)
        self.assertEqual(boxes[0].title, "Confirm")
        self.assertEqual(result.returncode, DECLINED)
        self.no_engine()
        # Declined before any request; an error box after the No would have kept the stub
        # waiting past its time-out.
        self.assertEqual(self.server.requests(), [])

    def failure_box(self, stub):
        out, robot = self.box_robot("boxes.txt", "button:OK")
        result = self.run_stub(stub)
        robot.wait(60)
        boxes = e2e.read_robot_log(out).boxes
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(boxes[0].title, "Error")
        self.assertEqual(result.returncode, FAILED)
        self.no_engine()
        self.assertFalse(os.path.exists(self.temp_setup), "the download was not deleted")
        return boxes[0].text

    def test_missing_setup_file_is_named_by_its_status_and_full_address(self):
        # A plain server's own 404 page, which looks like no error page: the status tells.
        stub = self.download_stub("--download-file", "missing.exe", "--download-identity", PAIR)

        text = self.failure_box(stub)

        self.assertIn("404 File Not Found: http://127.0.0.1:%d/missing.exe" % self.server.port,
                      text)
        self.assertNotIn("Bad Secret Token", text)

    def test_other_failure_status_is_named_with_code_and_reason(self):
        self.served_setup("--exit=6")
        stub = self.download_stub("--download-file", "setup.exe", "--download-identity", PAIR,
                                  location=self.server.location("mode=status&code=503"))

        text = self.failure_box(stub)

        self.assertIn("HTTP 503 Service Unavailable: http://127.0.0.1:%d/setup.exe?mode=status"
                      % self.server.port, text)
        self.assertNotIn("Bad Secret Token", text)

    def test_html_error_page_sent_as_success_is_named_with_the_full_address(self):
        stub = self.download_stub("--download-file", "setup.exe", "--download-identity", PAIR,
                                  location=self.server.location("mode=errorpage"))

        text = self.failure_box(stub)

        self.assertIn("404 File Not Found...", text)
        self.assertIn("http://127.0.0.1:%d/setup.exe?mode=errorpage" % self.server.port, text)
        self.assertNotIn("Bad Secret Token", text)

    def test_setup_of_another_pairing_is_refused(self):
        self.served_setup("--exit=6", identity="PAIR-TWO")
        stub = self.download_stub("--download-file", "setup.exe", "--download-identity", PAIR)

        text = self.failure_box(stub)

        self.assertIn("Bad Secret Token!", text)
        self.assertNotIn("404", text)

    def test_tokens_that_name_no_package_never_pair(self):
        # Tokens that decode to nothing (a well-formed token whose run of identity bytes is
        # empty) are equal as texts, but name no package: such a pair is refused.
        setup = self.served_setup("--exit=6")
        stub = self.download_stub("--download-file", "setup.exe", "--download-identity", PAIR)
        for path, filler in ((stub, 0x21), (setup, 0x5C)):
            self.replace_download_token(path, empty_token(filler))
        self.assertIn("Bad Secret Token!", self.failure_box(stub))
        self.no_engine()

    @staticmethod
    def replace_download_token(path, token):
        listing = e2e.run_pack(["list", path]).stdout
        old = re.search(r'DownloadToken "([^"]*)"', listing).group(1)
        with open(path, "rb") as f:
            data = f.read()
        assert len(old) == len(token) and data.count(old.encode()) == 1, old
        with open(path, "wb") as f:
            f.write(data.replace(old.encode(), token.encode()))

    def test_closing_the_window_aborts_a_slow_download(self):
        self.served_setup("--exit=6", padding=1 << 20)
        stub = self.download_stub("--download-setup", os.path.join(self.server.root, "setup.exe"),
                                  location=self.server.location("mode=slow&piece=8192&delay=100"))
        out, robot = self.box_robot("boxes.txt", "button:OK")

        run = self.start_stub(stub)
        self.wait_for_download()
        # Two looks at the progress line under the bar, a little over a second apart.
        window = self.robot_sees_stub_window(stub, "window.txt",
                                             "read,sleep:1200,read,close,leave")

        robot.wait(60)
        boxes = e2e.read_robot_log(out).boxes
        self.assertEqual(len(boxes), 1, boxes)
        self.assertIn("Download Aborted", boxes[0].text)
        self.assertEqual(run.wait(60), DECLINED)
        self.assertTrue(window.visible, "the status window was not shown during the download")
        self.no_engine()
        self.assertFalse(os.path.exists(self.temp_setup))
        first, second = (self.progress_line(read) for read in window.reads)
        self.assertLess(self.received_kb(first), self.received_kb(second), (first, second))
        # Some 2 MB arrive at 80 KB a second: the rate and the time left are known by then.
        self.assertRegex(second, r"^[\d.,]+/[\d,]+\.\d KB   -   [\d.]+ KB/Sec   -   about \d+ "
                                 r"(s|min) left$")
        statuses = [c.text for c in window.children if c.rect[1] == 20 and c.cls == "Static"]
        self.assertEqual(statuses, ["Downloading File..."])

    def cut_short_download(self, cut):
        """Runs a stub whose download ends after cut bytes; returns the download folder it
        keeps for the next run, and the partial file in it."""
        temp = e2e.wine_temp_dir()
        before = set(os.listdir(temp))
        first = self.download_stub("--download-setup", os.path.join(self.server.root, "setup.exe"),
                                   "--download-always",
                                   location=self.server.location("mode=short&send=%d" % cut))
        out, robot = self.box_robot("cut-boxes.txt", "button:OK")
        result = self.run_stub(first, ["/hide"])
        robot.wait(60)
        self.assertEqual(result.returncode, FAILED)
        self.assertIn("Error downloading file", e2e.read_robot_log(out).boxes[0].text)
        self.no_engine()
        new = sorted(set(os.listdir(temp)) - before)
        self.assertEqual(len(new), 1, new)
        self.assertTrue(new[0].startswith("DOWNLOAD_"), new)
        folder = os.path.join(temp, new[0])
        parts = [n for n in os.listdir(folder) if not n.endswith(".resume")]
        self.assertEqual(len(parts), 1, os.listdir(folder))
        partial = os.path.join(folder, parts[0])
        self.assertEqual(os.path.getsize(partial), cut)
        self.server.sent()  # what the first run was sent is not counted below
        return folder, partial

    def second_run(self):
        """Runs the same setup's stub against the whole file; returns what the server sent."""
        stub = self.download_stub("--download-setup", os.path.join(self.server.root, "setup.exe"),
                                  "--download-always")
        result = self.run_stub(stub, ["/hide"])
        self.assertEqual(result.returncode, 6)
        return self.server.sent()

    def test_download_cut_short_is_fetched_whole_by_the_next_elevated_run(self):
        # The stub runs elevated (Wine reports its token so), and elevated only a folder owned
        # by SYSTEM or the Administrators is provably ours. Wine keeps no owners: it reads every
        # folder back as the user's, which is what a folder any unelevated program of the user
        # prepared at the name is too. So the next run leaves the first one's folder alone and
        # downloads the whole file into a fresh one. (On Windows the folder carries the
        # Administrators as owner, and the rest is continued.)
        setup = self.served_setup("--exit=6", padding=2 << 20)
        size, cut = os.path.getsize(setup), 1 << 20
        folder, partial = self.cut_short_download(cut)

        sent = self.second_run()

        self.assertEqual([(m, s) for m, _, s, _ in sent], [("HEAD", 200), ("GET", 200)], sent)
        self.assertEqual(sum(n for _, _, _, n in sent), size, sent)
        self.assertEqual(os.path.getsize(partial), cut, "the left folder was changed")

    def test_download_folder_not_provably_ours_is_never_continued(self):
        # The stable name can be worked out by anyone. What stands there is used only when it
        # is a plain folder of ours that nobody else may change, and a partial file in it only
        # when it is a plain file with no other name. Each case below holds a valid partial
        # file that would otherwise be continued; each is passed over, left as it is, and the
        # whole file is downloaded (under Wine every file has one owner, so another user's
        # folder is shown by rights that let everyone write).
        setup = self.served_setup("--exit=6", padding=2 << 20)
        size, cut = os.path.getsize(setup), 1 << 20
        folder, partial = self.cut_short_download(cut)
        name = os.path.basename(partial)
        with open(partial, "rb") as f:
            part = f.read()
        with open(partial + ".resume", "rb") as f:
            record = f.read()
        elsewhere = self.path("elsewhere")
        os.makedirs(elsewhere)

        def prepared(where):
            os.makedirs(where, exist_ok=True)
            for file_name, data in ((name, part), (name + ".resume", record)):
                with open(os.path.join(where, file_name), "wb") as f:
                    f.write(data)
            return where

        def a_hard_linked_partial_file():  # in the folder the stub made itself
            os.link(partial, os.path.join(elsewhere, "second-name"))
            return partial

        def a_plain_folder_the_user_prepared():
            # Any unelevated program of the user can make this one; the elevated stub trusts
            # only SYSTEM and the Administrators, whatever else the folder shows.
            return os.path.join(prepared(folder), name)

        def a_folder_link():
            os.symlink(prepared(elsewhere), folder)
            return os.path.join(elsewhere, name)

        def a_folder_everyone_may_change():
            os.chmod(prepared(folder), 0o777)
            return os.path.join(folder, name)

        def listing(where):
            return {n: os.path.getsize(os.path.join(where, n)) for n in os.listdir(where)}

        # (A Unix link standing for the partial file itself is not among them: Wine 8 reports
        # only links to folders as links, so it cannot be told from the file it leads to.)
        # Elevated, the plain folder the user prepared is refused for its owner alone; each
        # other case is refused for its own fault as well, which the tests of the safety rules
        # show one by one under the unelevated rules.
        cases = [a_hard_linked_partial_file, a_plain_folder_the_user_prepared, a_folder_link,
                 a_folder_everyone_may_change]
        for case in cases:
            with self.subTest(case.__name__):
                if os.path.islink(folder):
                    os.remove(folder)
                elif os.path.isdir(folder) and case is not cases[0]:
                    shutil.rmtree(folder)
                planted = case()
                planted_folder = os.path.dirname(planted)
                before = listing(planted_folder)

                sent = self.second_run()

                self.assertEqual([(m, s) for m, _, s, _ in sent],
                                 [("HEAD", 200), ("GET", 200)], sent)
                self.assertEqual(sum(n for _, _, _, n in sent), size, sent)
                self.assertEqual(listing(planted_folder), before)
                with open(planted, "rb") as f:
                    self.assertEqual(f.read(), part)
                if case is a_hard_linked_partial_file:
                    with open(os.path.join(elsewhere, "second-name"), "rb") as f:
                        self.assertEqual(f.read(), part)

    def test_the_running_stubs_own_file_cannot_be_taken_from_it(self):
        # The stub holds its own file from its start: another program can neither take it for
        # itself nor change it while the stub reads its signature, token and agent from it.
        self.served_setup("--exit=6")
        stub = self.download_stub("--download-file", "setup.exe", "--download-identity", PAIR,
                                  "--ask-before-download")
        run = self.start_stub(stub)
        self.assertTrue(e2e.wait_for_window(e2e.BOX_CLASS, 60), "no download question")
        held, release = self.path("holder.txt"), self.path("release")
        holder = e2e.start_background(e2e.win32_exe("file_holder"), [
            "--file=" + e2e.wine_path(stub), "--read", "--share=0",
            "--ready=" + e2e.wine_path(held), "--until=" + e2e.wine_path(release)])
        self.addCleanup(holder.kill)
        self.assertEqual(holder.wait(30), 1, "another program took the running stub's file")
        self.assertFalse(os.path.exists(held))
        out, robot = self.box_robot("boxes.txt", "button:Yes")

        robot.wait(60)
        self.assertEqual(run.wait(60), 6)
        self.assertEqual(len(e2e.read_robot_log(out).boxes), 1)
        self.assertEqual(len(self.downloads()), 2, self.server.requests())

    @staticmethod
    def progress_line(children):
        """The text of the line under the main bar, as one robot read found it."""
        texts = [c.text for c in children if c.cls == "Static" and c.rect[1] > 38]
        assert len(texts) == 1, children
        return texts[0]

    @staticmethod
    def received_kb(line):
        return float(line.split("/", 1)[0].replace(",", ""))


if __name__ == "__main__":
    e2e.main()
