#!/usr/bin/env python3
"""The WinINet HTTP client under Wine against the local test server
(tests/support/http_server.py): downloads to a file and to memory, progress events, failures
and the abort flag. Drives the client through the http_probe program; nothing talks to any
address but 127.0.0.1."""
import glob
import hashlib
import os

import ondrix_e2e as e2e


def not_found_text(url):
    return ("<B>404 File Not Found...</B><P><P>URL:  " + url + "." +
            "<P><P>Please make sure the file is available and access is allowed to this file.")


IIS_HINT = "<P><P>If you are using an IIS webserver you must define appropriate MIME-Types."


class HttpClientTest(e2e.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.server = e2e.LocalServer(self.scratch)
        self.addCleanup(self.server.stop)
        self.url = self.server.address
        self.out = self.path("out")
        os.makedirs(self.out)
        self.runs = 0

    def serve(self, name, data):
        with open(os.path.join(self.server.root, name), "wb") as f:
            f.write(data)
        return data

    def dest(self, name, old=None):
        path = os.path.join(self.out, name)
        if old is not None:
            with open(path, "wb") as f:
                f.write(old)
        return path

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def leftovers(self, dest):
        return sorted(p for p in glob.glob(glob.escape(dest) + ".*"))

    def partials(self, dest):
        """The leftover temporary files, without the resume records kept beside them."""
        return [p for p in self.leftovers(dest) if not p.endswith(".resume")]

    def probe(self, *args):
        """Runs http_probe and returns its result lines as a dict; "cb" holds the list of
        progress events and "data" the bytes of a memory download."""
        self.runs += 1
        result = self.path("result%d.txt" % self.runs)
        done = e2e.run_wine(e2e.win32_exe("http_probe"), [e2e.wine_path(result)] + list(args),
                            timeout=300)
        self.assertEqual(done.returncode, 0, "http_probe %s" % " ".join(args))
        values = {"cb": []}
        with open(result, encoding="latin-1") as f:
            for line in f.read().splitlines():
                key, _, value = line.partition("=")
                if key == "cb":
                    values["cb"].append(value)
                else:
                    values[key] = value
        if os.path.exists(result + ".data"):
            values["data"] = self.read(result + ".data")
        return values

    @staticmethod
    def steps(events):
        """The step events as (steps made, text)."""
        out = []
        for event in events:
            kind, _, _, _, count, text = event.split(",", 5)
            if kind == "1":
                out.append((int(count), text))
        return out

    def download(self, url, dest, *options):
        return self.probe("download", url, e2e.wine_path(dest) if dest else "-", *options)

    def test_normal_download_replaces_destination(self):
        body = self.serve("setup.bin", os.urandom(300000))
        dest = self.dest("setup.bin", b"old contents")
        r = self.download(self.url("setup.bin"), dest)
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), body)
        self.assertEqual(self.leftovers(dest), [])
        self.assertEqual(r["explain"], "Bad Secret Token!")

    def test_five_byte_file_steps_once_per_byte(self):
        self.serve("five.txt", b"hello")
        dest = self.dest("five.txt")
        r = self.download(self.url("five.txt"), dest, "--bar")
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), b"hello")
        self.assertEqual(r["cb"][0], "0,0,6,1,1,")
        # Each byte is one step, whatever the blocks were: the bar ends on its maximum and each
        # event's text names the bytes its steps have reached.
        steps = self.steps(r["cb"])
        reached = 0
        for count, text in steps:
            self.assertGreater(count, 0, steps)
            reached += count
            self.assertEqual(text, "%d/5 BytesArr" % reached, steps)
        self.assertEqual(reached, 5, steps)

    def test_memory_download_returns_the_body(self):
        body = self.serve("info.txt", b"[Info]\r\nVersion=2.0\r\n" * 50)
        for query in ("", "mode=nolength"):
            with self.subTest(query=query):
                # --again: WinINet is unloaded and bound afresh for a second download.
                r = self.download(self.url("info.txt", query), None, "--again")
                self.assertEqual(r["error"], "")
                self.assertEqual(r["data"], body)
                self.assertEqual((r["again_error"], r["again_data_size"]), ("", str(len(body))))

    def test_no_content_length_never_replaces_destination(self):
        body = self.serve("setup.bin", os.urandom(5000))
        dest = self.dest("setup.bin", b"old contents")
        r = self.download(self.url("setup.bin", "mode=nolength"), dest, "--bar")
        # Messages name the file by the URL's last path element, query included.
        self.assertEqual(r["error"], "setup.bin?mode=nolength --- Error downloading file "
                         "(the server sent no content length)")
        self.assertEqual(self.read(dest), b"old contents")
        # A file without a length can never be taken, so none of it is written.
        self.assertEqual(self.leftovers(dest), [])
        self.assertEqual(self.steps(r["cb"]), [])
        # Into memory, the body is read to its end; progress shows the amount alone: an absent
        # length is no total of 4 GB.
        r = self.download(self.url("setup.bin", "mode=nolength"), None, "--bar")
        self.assertEqual(r["error"], "")
        self.assertEqual(r["data"], body)
        steps = self.steps(r["cb"])
        self.assertTrue(steps)
        for _, text in steps:
            self.assertRegex(text, r"^\d+ BytesArr$")
        self.assertEqual(steps[-1][1], "5000 BytesArr")

    def test_body_cut_short_leaves_destination_and_next_download_cleans_up(self):
        viewer = e2e.start_viewer(self.scratch)
        body = self.serve("setup.bin", os.urandom(5000))
        dest = self.dest("setup.bin", b"old contents")
        r = self.download(self.url("setup.bin", "mode=short&send=1000"), dest)
        self.assertEqual(r["error"], "setup.bin?mode=short&send=1000 --- Error downloading file "
                         "(received 1000 of 5000 bytes)")
        self.assertEqual(self.read(dest), b"old contents")
        left = self.partials(dest)
        self.assertEqual(len(left), 1, left)
        self.assertTrue(left[0][len(dest) + 1:].isdigit(), left)
        self.assertEqual(self.read(left[0]), body[:1000])
        # Beside it, the validator it may be continued with: the server's Last-Modified.
        self.assertEqual(self.leftovers(dest), [left[0], left[0] + ".resume"])
        self.assertRegex(self.read(left[0] + ".resume").decode(),
                         r"^Last-Modified: \w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d GMT\r\n$")
        # The next download to the same destination removes the leftover first.
        self.serve("setup.bin", body[:4000])
        r = self.download(self.url("setup.bin"), dest)
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), body[:4000])
        self.assertEqual(self.leftovers(dest), [])
        # Only the failed download reports itself on the console, after the process id.
        viewer.stop()
        reports = [l for l in viewer.lines() if "HTTP_DownloadFile_Incremental" in l]
        self.assertEqual(len(reports), 1, reports)
        self.assertRegex(reports[0], r"^\d+ HTTP_DownloadFile_Incremental: setup.bin\?mode=short&"
                         r"send=1000 --- Error downloading file \(received 1000 of 5000 bytes\)$")

    def test_memory_download_over_the_bound_stops(self):
        self.serve("big.bin", b"\0" * (16 * 1024 * 1024 + 1))
        for query in ("", "mode=nolength"):
            with self.subTest(query=query):
                r = self.download(self.url("big.bin", query), None)
                name = "big.bin" + ("?" + query if query else "")
                self.assertEqual(r["error"], name + " --- Error downloading file "
                                 "(more than 16777216 bytes for a download into memory)")
                self.assertEqual(r["data_size"], "0")

    def test_more_than_announced_is_cut_and_refused(self):
        """A chunked body longer than the Content-Length beside it: the client follows the
        chunks, so only our own bound stops it."""
        self.serve("setup.bin", os.urandom(300000))
        dest = self.dest("setup.bin", b"old contents")
        for extra in (1, 5000000):
            with self.subTest(extra=extra):
                query = "mode=more&extra=%d" % extra
                expected = ("setup.bin?" + query + " --- Error downloading file "
                            "(the server sent more than the 300000 bytes it announced)")
                r = self.download(self.url("setup.bin", query), dest)
                self.assertEqual(r["error"], expected)
                self.assertEqual(self.read(dest), b"old contents")
                self.assertEqual(self.leftovers(dest), [])
                r = self.download(self.url("setup.bin", query), None)
                self.assertEqual(r["error"], expected)
                self.assertEqual(r["data_size"], "0")

    def test_abort_flag_set_during_slow_download(self):
        # 8000 bytes at 100 bytes per 50 ms take four seconds; the abort timer fires at 300 ms
        # only if the read loop dispatches messages (no progress bar pumps here).
        self.serve("slow.bin", os.urandom(8000))
        dest = self.dest("slow.bin", b"old contents")
        r = self.download(self.url("slow.bin", "mode=slow&piece=100&delay=50"), dest,
                          "--abort-after-ms", "300")
        self.assertEqual(r["error"], "Download Aborted")
        self.assertEqual(r.get("abort_timer"), "fired")
        self.assertLess(int(r["elapsed_ms"]), 3000)
        self.assertEqual(self.read(dest), b"old contents")

    def test_size_query(self):
        viewer = e2e.start_viewer(self.scratch)
        self.serve("setup.bin", os.urandom(12345))
        missing = self.url("missing.bin")
        failing = self.url("setup.bin", "mode=status&code=500")
        cases = [(self.url("setup.bin"), "12345"),
                 (self.url("setup.bin", "mode=nolength"), "-1"),
                 ("http://127.0.0.1:1/setup.bin", "-1"),
                 # A failure status is no size, whatever length its page has.
                 (missing, "-1"),
                 (failing, "-1")]
        for url, size in cases:
            with self.subTest(url=url):
                self.assertEqual(self.probe("size", url)["size"], size)
        viewer.stop()
        self.assertEqual([l for l in viewer.lines() if "HTTP_GetFileSize=" in l],
                         ["HTTP_GetFileSize=%s  %s" % (size, url) for url, size in cases])
        reasons = [l.split(" ", 1)[1] for l in viewer.lines() if " HTTP_GetFileSize: " in l]
        self.assertEqual(reasons, ["HTTP_GetFileSize: The server cannot be reached: "
                                   "http://127.0.0.1:1/setup.bin (error 12029)",
                                   "HTTP_GetFileSize: 404 File Not Found: " + missing,
                                   "HTTP_GetFileSize: HTTP 500 Internal Server Error: " + failing])

    def test_status_outside_success_saves_nothing_and_names_status_and_address(self):
        self.serve("setup.bin", os.urandom(3000))
        cases = [(self.url("missing.exe"), "404 File Not Found: "),
                 (self.url("setup.bin", "mode=notfound"), "404 File Not Found: "),
                 (self.url("setup.bin", "mode=status&code=403"), "HTTP 403 Forbidden: "),
                 (self.url("setup.bin", "mode=status&code=500"), "HTTP 500 Internal Server Error: "),
                 # Partial content is only good for a range we asked for; the download asks none.
                 (self.url("setup.bin", "mode=status&code=206"), "HTTP 206 Partial Content: ")]
        for url, text in cases:
            with self.subTest(url=url):
                dest = self.dest("setup.bin", b"old contents")
                r = self.download(url, dest)
                self.assertEqual(r["error"], text + url)
                self.assertEqual(self.read(dest), b"old contents")
                self.assertEqual(self.leftovers(dest), [])
                r = self.download(url, None)
                self.assertEqual((r["error"], r["data_size"]), (text + url, "0"))

    def test_url_scheme_handling(self):
        body = self.serve("setup.bin", os.urandom(2000))
        bare = "127.0.0.1:%d/setup.bin" % self.server.port
        for url in (bare, "HTTP://" + bare):
            with self.subTest(url=url):
                r = self.download(url, None)
                self.assertEqual(r["error"], "")
                self.assertEqual(r["data"], body)
        # An https URL goes to WinINet as it is; the plain-HTTP server cannot talk TLS, so the
        # open fails and the message says why, with the URL that was tried and the code.
        https = "https://" + bare
        r = self.download(https, None)
        self.assertEqual(r["error"], "A secure connection to the server could not be set up: " +
                         https + " (error 12157)")
        # Nothing listens on port 1.
        r = self.download("http://127.0.0.1:1/setup.bin", None)
        self.assertEqual(r["error"], "The server cannot be reached: http://127.0.0.1:1/setup.bin"
                         " (error 12029)")

    def test_html_error_page_is_explained(self):
        # A server that answers "200 OK" with its error page: the page is what came.
        url = self.url("missing.exe", "mode=errorpage")
        r = self.download(url, None)
        self.assertEqual(r["error"], "")
        self.assertEqual(r["explain"], not_found_text(url) + IIS_HINT)
        dest = self.dest("missing.exe", b"old contents")
        r = self.download(url, dest)
        self.assertEqual(r["error"], "")
        self.assertEqual(r["explain"], not_found_text(url))

    def test_every_download_fetches_from_the_server(self):
        self.serve("info.txt", b"first version")
        first = self.download(self.url("info.txt"), None)
        self.serve("info.txt", b"second version, longer")
        second = self.download(self.url("info.txt"), None)
        self.assertEqual((first["data"], second["data"]),
                         (b"first version", b"second version, longer"))
        requests = self.server.requests()
        # Each download is a connection probe (a HEAD) and the transfer itself.
        self.assertEqual(requests, ["HEAD /info.txt", "GET /info.txt"] * 2)

    def test_reads_do_not_sleep(self):
        # 2048 reads of 8 KiB: two milliseconds of sleep before each read alone would take
        # more than four seconds. Timed from the range event to the last step, so that the
        # connection probe before the transfer does not count.
        body = self.serve("large.bin", os.urandom(16 * 1024 * 1024))
        dest = self.dest("large.bin")
        r = self.download(self.url("large.bin"), dest, "--timed-bar")
        self.assertEqual(r["error"], "")
        self.assertEqual(os.path.getsize(dest), len(body))
        self.assertLess(int(r["read_ms"]), 3000)

    def test_size_query_transfers_no_body(self):
        # Big enough that the kernel's socket buffers cannot hide a transfer of the body: a
        # request that is closed unread may still see a few MiB pushed into them.
        size = 64 << 20
        self.serve("big.bin", b"\0" * size)
        # HEAD, or where it is refused a GET for the first byte, whose range names the total.
        cases = [("", [("HEAD", 200, 0)]),
                 ("mode=nohead", [("HEAD", 405, 0), ("GET", 206, 1)])]
        for query, answers in cases:
            with self.subTest(query=query):
                self.server.sent()
                self.assertEqual(self.probe("size", self.url("big.bin", query))["size"],
                                 str(size))
                self.assertTrue(e2e.wait_until(lambda: self.server.sent_count() == len(answers), 10))
                self.assertEqual([(m, s, n) for m, _, s, n in self.server.sent()], answers)
        # A server that refuses HEAD and ignores ranges sends the whole file to the GET; the
        # size still comes from its headers. (Wine's WinINet reads what has arrived when the
        # request is closed, which on this machine's loopback is all of it.)
        query = "mode=nohead,noranges"
        self.assertEqual(self.probe("size", self.url("big.bin", query))["size"], str(size))

    def cut_short(self, body, dest, cut, modes=""):
        """A first download that the server ends after `cut` bytes."""
        query = "mode=short%s&send=%d" % (modes and "," + modes, cut)
        r = self.download(self.url("setup.bin", query), dest)
        self.assertEqual(r["error"], "setup.bin?%s --- Error downloading file "
                         "(received %d of %d bytes)" % (query, cut, len(body)))
        left = self.partials(dest)
        self.assertEqual(len(left), 1, left)
        self.assertEqual(os.path.getsize(left[0]), cut)
        self.server.sent()
        return left[0]

    def serve_same_length_and_date(self, old_body):
        """Another file of the same length and modification time: the temporary file's name
        (length and date) cannot tell it from the one cut short."""
        path = os.path.join(self.server.root, "setup.bin")
        stamp = os.path.getmtime(path)
        body = self.serve("setup.bin", os.urandom(len(old_body)))
        os.utime(path, (stamp, stamp))
        return body

    def test_interrupted_download_resumes_with_the_rest(self):
        mib = 1 << 20
        body = self.serve("setup.bin", os.urandom(20 * mib))
        dest = self.dest("setup.bin", b"old contents")
        partial = self.cut_short(body, dest, 12 * mib)
        other = self.dest("setup.bin.999")  # a leftover of another file goes as before
        with open(other, "wb") as f:
            f.write(b"x")
        r = self.download(self.url("setup.bin"), dest, "--bar")
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), body)
        self.assertEqual(self.leftovers(dest), [])
        log = self.server.sent()
        self.assertEqual([(m, s) for m, _, s, _ in log], [("HEAD", 200), ("GET", 206)], log)
        self.assertEqual(sum(n for _, _, _, n in log), 8 * mib, log)
        # The bar starts where the partial file ends (8 KiB steps) and ends on its maximum.
        self.assertEqual(r["cb"][0], "0,0,2561,1537,1,")
        steps = self.steps(r["cb"])
        self.assertEqual(sum(c for c, _ in steps), 1024, steps[-3:])
        self.assertTrue(steps[-1][1].startswith("20.0/20.0 MB"), steps[-1])
        self.assertFalse(os.path.exists(partial))

    def test_server_ignoring_ranges_restarts_from_zero_in_one_transfer(self):
        mib = 1 << 20
        body = self.serve("setup.bin", os.urandom(20 * mib))
        dest = self.dest("setup.bin")
        self.cut_short(body, dest, 12 * mib)
        r = self.download(self.url("setup.bin", "mode=noranges"), dest)
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), body)
        self.assertEqual(self.leftovers(dest), [])
        log = self.server.sent()
        self.assertEqual([(m, s) for m, _, s, _ in log], [("HEAD", 200), ("GET", 200)], log)
        self.assertEqual(sum(n for _, _, _, n in log), 20 * mib, log)

    def test_changed_file_is_not_continued(self):
        # Another length names another temporary file: the partial one is dropped.
        mib = 1 << 20
        body = self.serve("setup.bin", os.urandom(4 * mib))
        dest = self.dest("setup.bin")
        self.cut_short(body, dest, 3 * mib)
        body = self.serve("setup.bin", os.urandom(5 * mib))
        r = self.download(self.url("setup.bin"), dest)
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), body)
        self.assertEqual(self.leftovers(dest), [])
        log = self.server.sent()
        self.assertEqual([(m, s) for m, _, s, _ in log], [("HEAD", 200), ("GET", 200)], log)

    def test_resume_with_an_etag_continues_the_same_file(self):
        mib = 1 << 20
        body = self.serve("setup.bin", os.urandom(4 * mib))
        dest = self.dest("setup.bin")
        partial = self.cut_short(body, dest, 3 * mib, "etag")
        self.assertEqual(self.read(partial + ".resume"),
                         b'ETag: "%s"\r\n' % hashlib.sha1(body).hexdigest()[:16].encode())
        r = self.download(self.url("setup.bin", "mode=etag"), dest)
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), body)
        self.assertEqual(self.leftovers(dest), [])
        log = self.server.sent()
        self.assertEqual([(m, s) for m, _, s, _ in log], [("HEAD", 200), ("GET", 206)], log)
        self.assertEqual(sum(n for _, _, _, n in log), mib, log)

    def test_same_length_file_with_another_etag_is_not_stitched(self):
        # The HEAD already names another version: no range is asked for.
        mib = 1 << 20
        old = self.serve("setup.bin", os.urandom(4 * mib))
        dest = self.dest("setup.bin")
        self.cut_short(old, dest, 3 * mib, "etag")
        body = self.serve_same_length_and_date(old)
        r = self.download(self.url("setup.bin", "mode=etag"), dest)
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), body)
        self.assertEqual(self.leftovers(dest), [])
        log = self.server.sent()
        self.assertEqual([(m, s) for m, _, s, _ in log], [("HEAD", 200), ("GET", 200)], log)

    def test_if_range_decides_when_the_head_cannot(self):
        # The HEAD carries no ETag now, so only If-Range with the kept one can tell: a server
        # that honours it sends the new file whole; one that answers the range anyway sends a
        # 206 without that ETag, which is dropped and the whole file asked for.
        mib = 1 << 20
        for modes, answers in (("normal", [("HEAD", 200), ("GET", 200)]),
                               ("ignoreifrange", [("HEAD", 200), ("GET", 206), ("GET", 200)])):
            with self.subTest(modes=modes):
                old = self.serve("setup.bin", os.urandom(2 * mib))
                dest = self.dest("setup.bin")
                self.cut_short(old, dest, mib, "etag")
                body = self.serve_same_length_and_date(old)
                r = self.download(self.url("setup.bin", "mode=" + modes), dest)
                self.assertEqual(r["error"], "")
                self.assertEqual(self.read(dest), body)
                self.assertEqual(self.leftovers(dest), [])
                log = self.server.sent()
                self.assertEqual([(m, s) for m, _, s, _ in log], answers, log)

    def test_server_without_validator_gets_a_fresh_download(self):
        mib = 1 << 20
        body = self.serve("setup.bin", os.urandom(2 * mib))
        dest = self.dest("setup.bin")
        partial = self.cut_short(body, dest, mib, "novalidator")
        self.assertFalse(os.path.exists(partial + ".resume"))
        r = self.download(self.url("setup.bin", "mode=novalidator"), dest)
        self.assertEqual(r["error"], "")
        self.assertEqual(self.read(dest), body)
        self.assertEqual(self.leftovers(dest), [])
        log = self.server.sent()
        self.assertEqual([(m, s) for m, _, s, _ in log], [("HEAD", 200), ("GET", 200)], log)
        self.assertEqual(sum(n for _, _, _, n in log), 2 * mib, log)


if __name__ == "__main__":
    e2e.main()
