"""Downloads pinned to the stub's own signer, under Wine: a signed stub runs a setup file only
when it is signed with the same key and unchanged since; an unsigned stub runs what it gets, as
before. Keys are made here by openssl, files signed by osslsigncode; nothing is committed."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ondrix_e2e as e2e  # noqa: E402
import test_download_mode as dm  # noqa: E402

SIGNER_A = "Ondrix Test Signer A"
SIGNER_B = "Ondrix Test Signer B"
KEYS = {}  # name -> (certificate, key), made once for the whole file


def openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, capture_output=True)


def make_keys(folder):
    """Self-signed test certificates: A, B, A's key under a new certificate, B's key under A's
    name. Valid for a day: they exist only for this run."""
    def cert(name, key, subject):
        crt = os.path.join(folder, name + ".crt")
        if not os.path.exists(key):
            openssl("genrsa", "-out", key, "2048")
        openssl("req", "-x509", "-new", "-key", key, "-out", crt, "-subj", "/CN=" + subject,
                "-days", "1")
        KEYS[name] = (crt, key)
    key_a, key_b = os.path.join(folder, "a.key"), os.path.join(folder, "b.key")
    cert("a", key_a, SIGNER_A)
    cert("b", key_b, SIGNER_B)
    cert("a_renewed", key_a, SIGNER_A + " Renewed")
    cert("b_named_a", key_b, SIGNER_A)


def sign(path, signer, cert=None):
    """Signs path in place with signer's key and (by default) its certificate."""
    crt, key = KEYS[signer]
    signed = path + ".signed"
    subprocess.run(["osslsigncode", "sign", "-certs", KEYS[cert][0] if cert else crt, "-key", key,
                    "-in", path, "-out", signed], check=True, capture_output=True)
    os.replace(signed, path)
    return path


def der(cert):
    return subprocess.run(["openssl", "x509", "-in", cert, "-outform", "DER"], check=True,
                          capture_output=True).stdout


def serial(cert):
    out = subprocess.run(["openssl", "x509", "-in", cert, "-noout", "-serial"], check=True,
                         capture_output=True, text=True).stdout.strip().split("=")[1]
    return bytes.fromhex(out.zfill(len(out) + len(out) % 2))


def forge(path):
    """A signature made with B's key that names A's certificate as its signer: the digest is the
    file's own, only the signature over it is wrong."""
    sign(path, "b")
    a, b = der(KEYS["a"][0]), der(KEYS["b"][0])
    if len(a) != len(b) or len(serial(KEYS["a"][0])) != len(serial(KEYS["b"][0])):
        return None  # the byte swap below needs equal lengths; rare with 2048-bit keys
    with open(path, "rb") as f:
        data = f.read()
    data = data.replace(b, a).replace(serial(KEYS["b"][0]), serial(KEYS["a"][0]))
    data = data.replace(SIGNER_B.encode(), SIGNER_A.encode())
    with open(path, "wb") as f:
        f.write(data)
    return path


def flip_byte(path, offset=1000):
    with open(path, "r+b") as f:
        f.seek(offset)
        byte = f.read(1)
        f.seek(offset)
        f.write(bytes([byte[0] ^ 1]))
    return path


def probe(result, own, file):
    """tests/support/signer_probe: the check alone, and what others may do while it holds."""
    e2e.run_wine(e2e.win32_exe("signer_probe"),
                 [e2e.wine_path(result), e2e.wine_path(own), e2e.wine_path(file)], timeout=60)
    return dict(line.split("=", 1) for line in e2e.text_lines(e2e.read_text(result)) if "=" in line)


class SignerCheckTest(e2e.E2ETestCase):
    """The check itself, on small signed programs."""

    def program(self, name):
        return e2e.copy_exe("fake_engine", self.scratch, name)

    def test_only_the_stubs_own_key_and_an_unchanged_file_pass(self):
        own = sign(self.program("own.exe"), "a")
        forged = forge(self.program("forged.exe"))
        cases = [
            ("same signer", sign(self.program("same.exe"), "a"), None),
            ("same key, renewed certificate", sign(self.program("renewed.exe"), "a",
                                                   cert="a_renewed"), None),
            ("other signer", sign(self.program("other.exe"), "b"), 'signed by "%s"' % SIGNER_B),
            ("other key under our name", sign(self.program("alias.exe"), "b", cert="b_named_a"),
             'another key named "%s"' % SIGNER_A),
            ("one byte flipped", flip_byte(sign(self.program("flipped.exe"), "a")),
             "changed after it was signed"),
            ("unsigned", self.program("plain.exe"), "is not signed"),
        ]
        if forged:
            cases.append(("forged signature", forged, "cannot be checked"))
        for name, file, refusal in cases:
            with self.subTest(name):
                got = probe(self.path(os.path.basename(file) + ".txt"), own, file)
                if refusal is None:
                    self.assertEqual(got["accepted"], "1", got)
                    # Held against writing, renaming and deleting; still readable for extraction.
                    self.assertEqual(got["write_while_locked"], "denied")
                    self.assertEqual(got["delete_while_locked"], "denied")
                    self.assertEqual(got["read_while_locked"], "allowed")
                    self.assertEqual(got["write_after_release"], "allowed")
                else:
                    self.assertEqual(got["accepted"], "0", got)
                    self.assertEqual(got["locked"], "0")
                    self.assertIn(refusal, got["error"])
                    self.assertIn('Only a file signed by "%s" is run.' % SIGNER_A, got["error"])

    def test_an_unsigned_program_accepts_any_file(self):
        own = self.program("own.exe")
        for file in (self.program("plain.exe"), sign(self.program("other.exe"), "b")):
            with self.subTest(os.path.basename(file)):
                got = probe(self.path(os.path.basename(file) + ".txt"), own, file)
                self.assertEqual(got["accepted"], "1", got)
                self.assertEqual(got["error"], "")


class SignedDownloadModeTest(e2e.E2ETestCase):
    """A download stub signed after ondrix-pack appended its package."""

    def setUp(self):
        super().setUp()
        self.server = e2e.LocalServer(self.scratch)
        self.addCleanup(self.server.stop)
        self.record = self.path("engine.txt")
        self.engine = e2e.copy_exe("fake_engine", self.scratch, "engine.exe")
        self.temp_setup = os.path.join(e2e.wine_temp_dir(), "setup.exe")
        if os.path.exists(self.temp_setup):
            os.remove(self.temp_setup)

    def served_setup(self, signer):
        path = os.path.join(self.server.root, "setup.exe")
        e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", path, "--level", "0",
                      "--launch", "engine.exe* --exit=6", "--download-identity", dm.PAIR,
                      self.engine])
        return sign(path, signer) if signer else path

    def download_stub(self, signer):
        stub = self.path("web.exe")
        e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", stub, "--identity", "WEB-1",
                      "--download-url", self.server.location(), "--download-file", "setup.exe",
                      "--download-identity", dm.PAIR])
        return sign(stub, signer) if signer else stub

    def run_stub(self, stub, expect_box):
        """Runs the stub; with expect_box a robot answers the one box it shows."""
        out = self.path("boxes.txt")
        if os.path.exists(out):
            os.remove(out)
        robot = e2e.start_robot(out, script="button:OK", timeout_ms=20000) if expect_box else None
        result = e2e.run_wine(stub, env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(self.record)},
                              timeout=90)
        if not robot:
            return result, []
        robot.wait(60)
        return result, e2e.read_robot_log(out).boxes

    def test_setup_runs_only_when_signed_by_the_stubs_signer(self):
        cases = [
            ("signed stub, same signer", "a", "a", None),
            ("signed stub, other signer", "a", "b", 'signed by "%s"' % SIGNER_B),
            ("unsigned stub, unsigned setup", None, None, None),
        ]
        for name, stub_signer, setup_signer, refusal in cases:
            with self.subTest(name):
                for leftover in (self.record, self.temp_setup):
                    if os.path.exists(leftover):
                        os.remove(leftover)
                self.served_setup(setup_signer)
                result, boxes = self.run_stub(self.download_stub(stub_signer), refusal is not None)
                self.assertTrue(self.server.requests(), "nothing was downloaded")
                self.assertFalse(os.path.exists(self.temp_setup), "the download was kept")
                if refusal is None:
                    self.assertEqual(result.returncode, 6)
                    self.assertTrue(os.path.exists(self.record), "the engine did not run")
                else:
                    self.assertEqual(result.returncode, dm.FAILED)
                    self.assertFalse(os.path.exists(self.record), "the engine was started")
                    self.assertEqual(len(boxes), 1, boxes)
                    self.assertEqual(boxes[0].title, "Error")
                    self.assertIn(refusal, boxes[0].text)
                    self.assertIn(SIGNER_A, boxes[0].text)


    def test_file_beside_a_signed_stub_is_taken_only_with_the_stubs_signer(self):
        # The stub lies in self.scratch; a setup of the same pairing beside it runs with 7.
        # Taken in place only when signed by the stub's own signer; otherwise downloaded (6).
        beside = self.path("setup.exe")
        cases = [("signed by the stub's signer", "a", 7, False),
                 ("signed by another", "b", 6, True),
                 ("unsigned", None, 6, True)]
        for name, signer, code, downloaded in cases:
            with self.subTest(name):
                for leftover in (self.record, beside):
                    if os.path.exists(leftover):
                        os.remove(leftover)
                e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", beside, "--level",
                              "0", "--launch", "engine.exe* --exit=7", "--download-identity",
                              dm.PAIR, self.engine])
                if signer:
                    sign(beside, signer)
                self.served_setup("a")
                before = len(self.server.requests())
                result, _ = self.run_stub(self.download_stub("a"), False)
                self.assertEqual(result.returncode, code)
                self.assertEqual(len(self.server.requests()) > before, downloaded,
                                 self.server.requests())
                self.assertTrue(os.path.exists(beside))

class SignedAgentCopyTest(e2e.E2ETestCase):
    """The agent a signed stub leaves for the engine still names the stub's signer, so the
    agent's own update checks pin the same key."""

    def agent_of(self, stub, name):
        """Runs stub until its engine has started; returns a copy of the agent it left."""
        record, go = self.path(name + ".engine.txt"), self.path(name + ".go")
        run = e2e.start_background(stub, env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(record)})
        self.assertTrue(e2e.wait_for_file(record, 60, contains="end=1"), "no engine")
        folder = os.path.dirname(e2e.linux_path(e2e.engine_record(record).exe))
        agent = shutil.copy(os.path.join(folder, "Agent.exe"), self.path(name + ".agent.exe"))
        open(go, "w").close()
        self.assertEqual(run.wait(60), 5)
        return agent

    def engine_args(self, name):
        return "--exit=5 --wait-file=" + e2e.wine_path(self.path(name + ".go"))

    def test_agent_copies_pin_the_stubs_signer(self):
        engine = e2e.copy_exe("fake_engine", self.scratch, "engine.exe")
        agent_options = ["--create-agent", "--agent-name", "Agent.exe"]
        # A setup that makes the agent while extracting.
        setup = self.path("setup.exe")
        e2e.build_setup(setup, [engine], "engine.exe* " + self.engine_args("setup"),
                        extra=agent_options)
        # A download stub that writes the agent itself, using a setup file beside it.
        stub_dir = self.path("web")
        os.makedirs(stub_dir)
        beside = os.path.join(stub_dir, "setup.exe")
        e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", beside, "--level", "0",
                      "--launch", "engine.exe* " + self.engine_args("web"),
                      "--download-identity", dm.PAIR, engine])
        web = os.path.join(stub_dir, "web.exe")
        e2e.run_pack(["build", "--stub", e2e.win32_exe("stub"), "-o", web, "--identity", "WEB-1",
                      "--download-url", "http://127.0.0.1:9/", "--download-file", "setup.exe",
                      "--download-identity", dm.PAIR] + agent_options)
        sign(beside, "a")
        update_a = sign(e2e.copy_exe("fake_engine", self.scratch, "update_a.exe"), "a")
        update_b = sign(e2e.copy_exe("fake_engine", self.scratch, "update_b.exe"), "b")
        for name, stub in (("setup", sign(setup, "a")), ("web", sign(web, "a"))):
            with self.subTest(name):
                agent = self.agent_of(stub, name)
                got = probe(self.path(name + ".a.txt"), agent, update_a)
                self.assertEqual(got["accepted"], "1", got)
                got = probe(self.path(name + ".b.txt"), agent, update_b)
                self.assertEqual(got["accepted"], "0", got)
                self.assertIn('Only a file signed by "%s" is run.' % SIGNER_A, got["error"])


def setUpModule():
    folder = tempfile.mkdtemp(prefix="ondrix-keys-")
    unittest_cleanup.append(lambda: shutil.rmtree(folder, ignore_errors=True))
    make_keys(folder)


unittest_cleanup = []


def tearDownModule():
    for clean in unittest_cleanup:
        clean()


if __name__ == "__main__":
    e2e.main()
