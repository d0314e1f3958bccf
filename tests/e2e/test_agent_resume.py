#!/usr/bin/env python3
"""A cut update or delta download continues at the next probe with a byte range: the agent's
own probes and update cycle (through the agent_probe program, whose installer starts the
update's engine as the agent copy's does) against the local test server, which cuts the first
transfer of each file. The probes run under the rules of a program with the user's normal
rights: Wine reports every process as elevated and reads every file back as the user's, so only
so can a folder or file of an earlier probe be shown to be the agent's own (test_agent_update.py
shows what the elevated agent copy does under Wine). Nothing talks to any address but
127.0.0.1."""
import hashlib
import http.client
import os
import shutil
import stat
import urllib.request

import ondrix_e2e as e2e

IDENTITY = "product-resume"
UPDATE = "Update.exe"
DELTA = "P101-102.delta"
CUT = 100  # bytes of the first transfer of each file (a delta here is a few hundred)


class AgentResumeTest(e2e.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.folder = self.path("agent")
        os.makedirs(self.folder)
        self.record = self.path("engine.txt")
        self.probe_exe = e2e.copy_exe("agent_probe", self.scratch)

    def serve(self, modes="mode=cutfirst"):
        self.server = e2e.LocalServer(self.scratch, modes="%s&send=%d" % (modes, CUT))
        self.sent = []
        self.addCleanup(self.server.stop)
        self.www = self.server.root
        self.agent = self.path("ProductAgent.exe")
        e2e.build_setup(self.agent, [self.engine()], "engine.exe*", [
            "--identity", IDENTITY, "--update-url", self.server.url, "--info-file",
            "Product.info", "--agent-name", "ProductAgent.exe"])
        with open(os.path.join(self.folder, "Product.original"), "wb") as f:
            f.write(b"[OriginalSetup]\r\nVersionOriginal=100\r\nStamp=1\r\n")

    def engine(self):
        return e2e.copy_exe("fake_engine", self.scratch, "engine.exe")

    def release(self, path, version, engine_args="", extra=()):
        """An update setup of ours whose engine takes over and succeeds, with 200 KB of notes
        of which each release changes a line."""
        notes = self.path("notes.txt")
        with open(notes, "w") as f:
            f.write("".join("line %d of the product's notes\n" % i for i in range(8000)))
            f.write("release %d\n" % version)
        e2e.build_setup(path, [self.engine(), notes],
                        "engine.exe* --remove-atom --exit=0" + engine_args,
                        ["--identity", IDENTITY] + list(extra))
        return path

    def offer(self, update, delta_section=""):
        size = os.path.getsize(update)
        with open(os.path.join(self.www, "Product.info"), "w", newline="\r\n") as f:
            f.write("[NewSetup]\nDownloadURL_UPDATE=%s\nNameOfUpdateFile=%s\n"
                    "SizeOfUpdateFile=%d\nVersionNew=101\nStamp=2\n%s"
                    % (self.server.url, UPDATE, size, delta_section))
        # The information file's own first transfer would be cut as well: taken here, so that
        # every probe reads it whole and only the update's and delta's transfers are cut.
        try:
            with urllib.request.urlopen(self.server.address("Product.info"), timeout=10) as r:
                r.read()
        except http.client.IncompleteRead:
            pass
        self.forget()

    def probe(self, cycles):
        """Up to `cycles` probes in one agent process; their "STAGE,INSTALLED" list."""
        result = self.path("result.txt")
        if os.path.exists(result):
            os.remove(result)
        done = e2e.run_wine(self.probe_exe, [
            "--result=" + e2e.wine_path(result), "--agent=" + e2e.wine_path(self.agent),
            "--folder=" + e2e.wine_path(self.folder), "--cycles=%d" % cycles, "--unelevated",
            "--log"], timeout=180, env={e2e.ENGINE_RECORD_VAR: e2e.wine_path(self.record)})
        self.assertEqual(done.returncode, 0)
        lines = e2e.read_text(result).splitlines()
        self.assertEqual(lines[-1], "end=1")
        return [line.split("=", 1)[1] for line in lines if line.startswith("cycle=")]

    def answers(self, name):
        """How the server answered the GETs of the file since the last forget(): (status, body
        bytes). (Each probe also asks the size with HEAD, and each transfer starts with one.)"""
        self.sent += self.server.sent()
        return [(s, n) for m, p, s, n in self.sent if p.split("?")[0] == "/" + name and m == "GET"]

    def forget(self):
        self.server.sent()
        self.sent = []

    def partial_folder(self):
        return os.path.join(self.folder, "X_Partial")

    def piece(self, name="update.exe"):
        """The kept piece of a cut transfer (the file beside its ".resume" validator)."""
        folder = self.partial_folder()
        found = [n for n in os.listdir(folder)
                 if n.startswith(name + ".") and not n.endswith(".resume")]
        self.assertEqual(len(found), 1, os.listdir(folder))
        return os.path.join(folder, found[0])

    def installed(self, engine_arg=None):
        record = e2e.engine_record(self.record)
        self.assertTrue(record.atom_removed)
        if engine_arg:
            self.assertIn(engine_arg, record.args)
        self.assertEqual(e2e.read_text(os.path.join(self.folder, "Product.original"))
                         .count("VersionOriginal=101"), 1)

    # ---- continued ----------------------------------------------------------------------------

    def test_cut_update_download_continues_at_the_next_probe_and_installs(self):
        self.serve()
        update = self.release(os.path.join(self.www, UPDATE), 101)
        self.offer(update)
        size = os.path.getsize(update)

        self.assertEqual(self.probe(3), ["6,0", "6,1"])

        self.assertEqual(self.answers(UPDATE), [(200, CUT), (206, size - CUT)])
        self.installed()
        # Nothing is kept once the update is in.
        self.assertFalse(os.path.exists(self.partial_folder()))
        self.assertEqual(os.path.getsize(os.path.join(self.folder, "X_Base", "base.exe")), size)
        log = e2e.read_text(self.path("X_agent_probe.log"))
        self.assertIn("A cut download of %s may be continued" % UPDATE, log)

    def test_cut_delta_download_continues_at_the_next_probe(self):
        # The first probe's delta is cut, and so is the full update it falls back to; the next
        # probe continues the delta, rebuilds the update from it and installs.
        self.serve()
        r101 = self.release(self.path("Setup101.exe"), 101)
        r102 = self.release(os.path.join(self.www, UPDATE), 102)
        base = os.path.join(self.folder, "X_Base")
        os.makedirs(base)
        shutil.copyfile(r101, os.path.join(base, "base.exe"))
        delta = os.path.join(self.www, DELTA)
        e2e.run_pack(["delta", "--from", r101, "--to", r102, "-o", delta, "--quiet"])
        size = os.path.getsize(delta)
        self.assertGreater(size, CUT)

        def sha(path):
            with open(path, "rb") as f:
                return hashlib.sha256(f.read()).hexdigest()
        self.offer(r102, "[Delta]\nUpdateSHA256=%s\nDeltas=1\nBaseSHA256_1=%s\n"
                         "NameOfDeltaFile_1=%s\nSizeOfDeltaFile_1=%d\n"
                   % (sha(r102), sha(r101), DELTA, size))

        self.assertEqual(self.probe(3), ["6,0", "6,1"])

        self.assertEqual(self.answers(DELTA), [(200, CUT), (206, size - CUT)])
        self.assertEqual(self.answers(UPDATE), [(200, CUT)])
        self.installed()
        self.assertIn("Update rebuilt from the base", e2e.read_text(self.path("X_agent_probe.log")))
        self.assertFalse(os.path.exists(self.partial_folder()), "the update's piece was kept")

    # ---- started over -------------------------------------------------------------------------

    def test_file_changed_on_the_server_between_probes_starts_over(self):
        # Another update of the same length and date, told apart by its ETag alone: the kept
        # piece of the first one is not continued, the new one comes whole and installs.
        # Stored, not compressed, the two setups differ in one byte of the engine's command.
        self.serve("mode=cutfirst,etag")
        stored = ["--level", "0"]
        update = self.release(os.path.join(self.www, UPDATE), 101, " --sleep-ms=1", stored)
        self.offer(update)
        self.assertEqual(self.probe(1), ["6,0"])
        self.assertEqual(os.path.getsize(self.piece()), CUT)
        stamp, size = os.path.getmtime(update), os.path.getsize(update)
        self.release(update, 101, " --sleep-ms=2", stored)
        os.utime(update, (stamp, stamp))
        self.assertEqual(os.path.getsize(update), size)
        self.forget()

        self.assertEqual(self.probe(1), ["6,1"])

        self.assertEqual(self.answers(UPDATE), [(200, os.path.getsize(update))])
        self.installed("--sleep-ms=2")

    def cut_once(self):
        """A first probe whose update download is cut: returns the kept piece and its bytes."""
        self.serve()
        update = self.release(os.path.join(self.www, UPDATE), 101)
        self.offer(update)
        self.assertEqual(self.probe(1), ["6,0"])
        piece = self.piece()
        with open(piece, "rb") as f:
            data = f.read()
        self.assertEqual(len(data), CUT)
        self.forget()
        return update, piece, data

    def assert_fetched_whole_and_installed(self, update):
        self.assertEqual(self.probe(1), ["6,1"])
        self.assertEqual(self.answers(UPDATE), [(200, os.path.getsize(update))])
        self.installed()

    def test_piece_with_a_second_name_is_not_continued(self):
        # A hard link would carry the rest into somebody else's file.
        update, piece, data = self.cut_once()
        other = self.path("second-name")
        os.link(piece, other)
        self.assert_fetched_whole_and_installed(update)
        with open(other, "rb") as f:
            self.assertEqual(f.read(), data)

    def test_piece_replaced_by_a_folder_link_is_never_entered(self):
        # Removed where the system can (Windows); Wine cannot delete a Unix link to a folder,
        # and the transfer then goes straight to the cycle's folder, leaving it as it is.
        update, piece, data = self.cut_once()
        elsewhere = self.path("elsewhere")
        os.makedirs(elsewhere)
        with open(os.path.join(elsewhere, "keep.txt"), "wb") as f:
            f.write(data)
        os.remove(piece)
        os.symlink(elsewhere, piece)
        self.assert_fetched_whole_and_installed(update)
        self.assertEqual(os.listdir(elsewhere), ["keep.txt"])

    def test_partial_folder_not_made_by_the_agent_is_never_continued(self):
        # The folder's name is fixed: what stands there is used only when it is a plain folder
        # of ours that nobody else may change. Each case holds the first probe's valid piece
        # with its record and validator; each is passed over and left as it is, and the whole
        # file is downloaded.
        update, piece, data = self.cut_once()
        kept = self.path("kept")
        shutil.copytree(self.partial_folder(), kept)
        shutil.rmtree(self.partial_folder())

        def everyone_may_change():
            shutil.copytree(kept, self.partial_folder())
            os.chmod(self.partial_folder(), 0o777)
            return self.partial_folder()

        def a_folder_link():
            elsewhere = self.path("elsewhere")
            shutil.copytree(kept, elsewhere)
            os.symlink(elsewhere, self.partial_folder())
            return elsewhere

        def listing(where):
            return {n: os.path.getsize(os.path.join(where, n)) for n in os.listdir(where)}

        for case in (everyone_may_change, a_folder_link):
            with self.subTest(case.__name__):
                self.forget()
                planted = case()
                before = listing(planted)
                self.assertIn(os.path.basename(piece), before)
                with open(os.path.join(self.folder, "Product.original"), "wb") as f:
                    f.write(b"[OriginalSetup]\r\nVersionOriginal=100\r\nStamp=1\r\n")

                self.assert_fetched_whole_and_installed(update)

                self.assertEqual(listing(planted), before)
                with open(os.path.join(planted, os.path.basename(piece)), "rb") as f:
                    self.assertEqual(f.read(), data)
                if os.path.islink(self.partial_folder()):
                    os.remove(self.partial_folder())
                else:
                    os.chmod(self.partial_folder(), stat.S_IRWXU)
                    shutil.rmtree(self.partial_folder())
                os.remove(self.record)


if __name__ == "__main__":
    e2e.main()
