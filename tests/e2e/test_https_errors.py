#!/usr/bin/env python3
"""HTTPS failures under Wine name their reason: a test authority made here with openssl signs
the local server's certificates; it is trusted only inside this run's Wine prefix (added to the
prefix's machine root store by the cert_store support program and removed after), never in the
host's store. Wine matches a certificate's DNS names but not its IP addresses, so the server is
addressed as localhost. Nothing talks to any address but this machine's loopback."""
import os
import subprocess

import ondrix_e2e as e2e

SERVER_EXTENSIONS = """basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=%s
"""

CA_CONFIG = """[ ca ]
default_ca = test
[ test ]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
[ any ]
commonName = supplied
"""


def openssl(folder, *args):
    subprocess.run(["openssl"] + list(args), check=True, capture_output=True, cwd=folder)


def make_authority(folder, name):
    openssl(folder, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key",
            "-out", name + ".crt", "-subj", "/CN=Ondrix Test " + name, "-days", "2",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl(folder, "x509", "-in", name + ".crt", "-outform", "DER", "-out", name + ".der")
    with open(os.path.join(folder, name + ".cnf"), "w") as f:
        f.write(CA_CONFIG)


def make_server_cert(folder, name, authority, names, dates=None):
    """A server certificate for `names` (subjectAltName text) signed by `authority`; dates
    (start, end as YYYYMMDDHHMMSSZ) for one that is out of its time. Returns (chain, key)."""
    ext = os.path.join(folder, name + ".ext")
    with open(ext, "w") as f:
        f.write(SERVER_EXTENSIONS % names)
    openssl(folder, "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key",
            "-out", name + ".csr", "-subj", "/CN=" + name)
    if dates:
        with open(os.path.join(folder, "index.txt"), "w"):
            pass
        with open(os.path.join(folder, "serial"), "w") as f:
            f.write("1000\n")
        openssl(folder, "ca", "-batch", "-config", authority + ".cnf", "-cert", authority + ".crt",
                "-keyfile", authority + ".key", "-in", name + ".csr", "-out", name + ".crt",
                "-startdate", dates[0], "-enddate", dates[1], "-extfile", ext, "-notext")
    else:
        openssl(folder, "x509", "-req", "-in", name + ".csr", "-CA", authority + ".crt",
                "-CAkey", authority + ".key", "-CAcreateserial", "-out", name + ".crt",
                "-days", "2", "-extfile", ext)
    chain = os.path.join(folder, name + ".chain")
    with open(chain, "wb") as out:
        for part in (name + ".crt", authority + ".crt"):
            with open(os.path.join(folder, part), "rb") as f:
                out.write(f.read())
    return chain, os.path.join(folder, name + ".key")


def cert_store(verb, der):
    done = e2e.run_wine(e2e.win32_exe("cert_store"), [verb, e2e.wine_path(der)])
    if done.returncode != 0:
        raise AssertionError("cert_store %s failed (%d)" % (verb, done.returncode))


class HttpsErrorsTest(e2e.E2ETestCase):
    @classmethod
    def setUpClass(cls):
        cls.keys = e2e.scratch_dir("test_https_errors/keys")
        make_authority(cls.keys, "trusted")
        make_authority(cls.keys, "unknown")
        local = "DNS:localhost,IP:127.0.0.1"
        cls.certs = {
            "good": make_server_cert(cls.keys, "good", "trusted", local),
            "other_name": make_server_cert(cls.keys, "other_name", "trusted", "DNS:other.test"),
            "expired": make_server_cert(cls.keys, "expired", "trusted", local,
                                        ("20200101000000Z", "20200102000000Z")),
            "unknown_authority": make_server_cert(cls.keys, "unknown_authority", "unknown", local),
        }
        cls.trusted_der = os.path.join(cls.keys, "trusted.der")

    def setUp(self):
        super().setUp()
        # Trusted for this test only, in this prefix only: each run makes a new authority, and
        # its removal is registered before anything can fail.
        self.addCleanup(cert_store, "remove", self.trusted_der)
        cert_store("add", self.trusted_der)

    def fetch(self, cert):
        """Downloads a small file into memory from a server with that certificate; returns
        (error text, bytes received, the URL)."""
        server = e2e.LocalServer(self.path(cert), tls=self.certs[cert])
        self.addCleanup(server.stop)
        body = os.urandom(3000)
        with open(os.path.join(server.root, "app.info"), "wb") as f:
            f.write(body)
        url = "https://localhost:%d/app.info" % server.port
        result = self.path(cert + ".txt")
        done = e2e.run_wine(e2e.win32_exe("http_probe"),
                            [e2e.wine_path(result), "download", url, "-"], timeout=120)
        self.assertEqual(done.returncode, 0)
        values = {}
        with open(result, encoding="latin-1") as f:
            for line in f.read().splitlines():
                key, _, value = line.partition("=")
                values.setdefault(key, value)
        data = b""
        if os.path.exists(result + ".data"):
            with open(result + ".data", "rb") as f:
                data = f.read()
        return values["error"], data == body, url

    def test_trusted_certificate_downloads(self):
        error, whole, _ = self.fetch("good")
        self.assertEqual(error, "")
        self.assertTrue(whole)

    def test_each_certificate_fault_is_named(self):
        cases = [
            ("unknown_authority", "The server's certificate is not trusted", 12045),
            ("other_name", "The server's certificate was issued for another name", 12038),
            ("expired", "The server's certificate has expired or is not yet valid", 12037),
        ]
        for cert, reason, code in cases:
            with self.subTest(cert=cert):
                error, _, url = self.fetch(cert)
                self.assertEqual(error, "%s: %s (error %d)" % (reason, url, code))

    def test_agent_names_the_fault_alike(self):
        # The agent's information file goes through the same client as the setup's download
        # mode: its error is the same text.
        server = e2e.LocalServer(self.path("agent_server"), tls=self.certs["unknown_authority"])
        self.addCleanup(server.stop)
        location = "https://localhost:%d" % server.port
        with open(os.path.join(server.root, "Product.info"), "wb") as f:
            f.write(b"[NewSetup]\r\nVersionNew=101\r\n")
        engine = self.path("Engine.exe")
        with open(engine, "wb") as f:
            f.write(b"engine")
        agent = self.path("ProductAgent.exe")
        e2e.build_setup(agent, [engine], "Engine.exe*", [
            "--identity", "product-9", "--update-url", location, "--info-file", "Product.info",
            "--agent-name", "ProductAgent.exe", "--level", "0"])
        folder = self.path("agent")
        os.makedirs(folder)
        result = self.path("agent.txt")
        done = e2e.run_wine(e2e.copy_exe("agent_probe", self.scratch),
                            ["--result=" + e2e.wine_path(result),
                             "--agent=" + e2e.wine_path(agent),
                             "--folder=" + e2e.wine_path(folder)], timeout=120)
        self.assertEqual(done.returncode, 0)
        with open(result, encoding="latin-1") as f:
            values = dict(line.partition("=")[::2] for line in f.read().splitlines())
        self.assertEqual(values["ok"], "0")
        self.assertEqual(e2e.unescape(values["error"]),
                         "The server's certificate is not trusted: %s/Product.info (error 12045)"
                         % location)

    def test_authority_no_longer_trusted_after_removal(self):
        # What the clean-up relies on: removing the authority takes its trust away again.
        cert_store("remove", self.trusted_der)
        try:
            error, _, url = self.fetch("good")
            self.assertEqual(error, "The server's certificate is not trusted: %s (error 12045)"
                             % url)
        finally:
            cert_store("add", self.trusted_der)


if __name__ == "__main__":
    e2e.main()
