#!/usr/bin/env python3
"""A small HTTP server for the tests: serves one folder on 127.0.0.1 at an ephemeral port.

    python3 http_server.py --root DIR --port-file FILE [--log FILE] [--sent-log FILE]
                           [--throttle KIB_PER_S] [--tls-cert PEM --tls-key PEM] [--modes M]

It writes the port it listens on to --port-file once it accepts connections, and, with --log,
appends one line per request ("GET /path?query", "HEAD /path?query") so that tests can count
requests. With --sent-log it appends one line per answer, "METHOD /path?query STATUS BYTES", the
bytes being those of the body that went out before the answer ended or the client went away,
so that tests can tell what a request cost. --throttle paces every body at about that many KiB
a second. With --tls-cert and --tls-key it speaks HTTPS with that certificate chain and key.
It runs until it is terminated.

Each request chooses how it is answered by its query string (several modes may be given,
separated by commas: mode=noranges,nohead; --modes gives the modes, and their values, of every
request that names none, e.g. --modes "mode=cutfirst,etag&send=1000", for a client that
appends the file name to its location itself):
  (none) or mode=normal      the file with Content-Length and Last-Modified
  mode=nolength              the file without Content-Length; the connection closes after it
  mode=errorpage             an HTML error page sent as status 200, as some servers do
  mode=notfound              status 404 with a short page of the server's own, which does not
                             look like the error page above (also the answer for a missing file)
  mode=status&code=N         status N (with its usual reason) and a short page
  mode=failfirst&code=N      the first GET of this exact path and query answers as mode=status
                             (default 503); later ones, and every HEAD, are answered as usual
  mode=short&send=N          announces the whole file but sends only its first N bytes (default:
                             half), then closes the connection
  mode=cutfirst&send=N       the first GET of this exact path and query answers as mode=short
                             (a whole-file answer cut after N bytes); later ones, and every
                             HEAD, are answered as usual, byte ranges included
  mode=more&extra=N          announces the file's length but sends N more bytes (default 1000)
                             after it in the chunked transfer coding, which a client must
                             follow rather than the length; then closes the connection
  mode=slow&piece=N&delay=MS sends the file in pieces of N bytes (default 100) with MS
                             milliseconds (default 50) between them
  mode=noranges              ignores a Range header and sends the whole file with 200
  mode=nohead                refuses HEAD with 405 (GET works as usual)
  mode=etag                  adds a strong ETag made from the file's contents
  mode=novalidator           sends neither ETag nor Last-Modified
  mode=ignoreifrange         answers a range even when If-Range names another version
A plain request may ask for a single byte range ("Range: bytes=A-B" or "bytes=A-"); it is
answered 206 with its Content-Range, or 416 when it starts past the end. With If-Range, the
range is answered only when the value equals the file's ETag or Last-Modified, otherwise the
whole file comes with 200. HEAD is answered with the headers GET would send. Only the standard
library is used.
"""
import argparse
import email.utils
import hashlib
import http.server
import threading
import os
import ssl
import sys
import time
import urllib.parse

ERROR_PAGE = (b"<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY><H1>Not Found</H1>"
              b"The requested URL was not found on this server.<HR>Microsoft-IIS/6.0</BODY></HTML>")

# A plain server's own answer to a missing file: no title, nothing an error-page check knows.
NOT_FOUND_PAGE = b"<!DOCTYPE html><html><body><p>Nothing is here.</p></body></html>\n"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    log_file = None
    sent_log = None
    throttle = 0  # KiB per second; 0: as fast as the connection takes it
    default_modes = ""  # the query of a request that names no mode
    failed_once = set()  # (mode, path) of each failfirst or cutfirst request already answered
    failed_lock = threading.Lock()

    def log_message(self, format, *args):  # keep the test output quiet
        pass

    def do_GET(self):
        self.handle_request(head=False)

    def do_HEAD(self):
        self.handle_request(head=True)

    def handle_request(self, head):
        self.head, self.sent, self.status = head, 0, 0
        if self.log_file:
            with open(self.log_file, "a") as f:
                f.write("%s %s\n" % (self.command, self.path))
        try:
            self.dispatch()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
        finally:
            if self.sent_log:
                with open(self.sent_log, "a") as f:
                    f.write("%s %s %d %d\n" % (self.command, self.path, self.status, self.sent))

    def dispatch(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        if "mode" not in query:
            query.update(urllib.parse.parse_qsl(self.default_modes))
        modes = set(query.get("mode", "normal").split(","))
        path = os.path.join(self.root, urllib.parse.unquote(url.path).lstrip("/"))
        html = {"Content-Type": "text/html"}
        if self.head and "nohead" in modes:
            self.answer(405, b"", {"Allow": "GET"})
            return
        if "errorpage" in modes:
            self.answer(200, ERROR_PAGE, html)
            return
        if "status" in modes:
            self.answer(int(query.get("code", 500)), NOT_FOUND_PAGE, html)
            return
        if "failfirst" in modes and not self.head and self.first_get("failfirst"):
            self.answer(int(query.get("code", 503)), NOT_FOUND_PAGE, html)
            return
        if "notfound" in modes or not os.path.isfile(path):
            self.answer(404, NOT_FOUND_PAGE, html)
            return
        with open(path, "rb") as f:
            body = f.read()
        headers = {"Content-Type": "application/octet-stream"}
        if "novalidator" not in modes:
            headers["Last-Modified"] = email.utils.formatdate(os.path.getmtime(path), usegmt=True)
            if "etag" in modes:
                headers["ETag"] = '"%s"' % hashlib.sha1(body).hexdigest()[:16]
        wanted = self.headers.get("Range", "")
        if_range = self.headers.get("If-Range")
        if (if_range is not None and "ignoreifrange" not in modes and
                if_range not in (headers.get("ETag"), headers.get("Last-Modified"))):
            wanted = ""  # another version: the whole file
        if "nolength" in modes:
            self.answer(200, body, headers, length=None)
        elif "short" in modes or ("cutfirst" in modes and not self.head and
                                  self.first_get("cutfirst")):
            send = int(query.get("send", len(body) // 2))
            self.answer(200, body[:send], headers, length=len(body))
        elif "more" in modes:
            self.answer_chunked(body + b"x" * int(query.get("extra", 1000)), headers, len(body))
        elif "slow" in modes:
            self.answer(200, body, headers, piece=int(query.get("piece", 100)),
                        delay=int(query.get("delay", 50)) / 1000.0)
        elif wanted.startswith("bytes=") and "noranges" not in modes:
            self.answer_range(body, wanted[6:], headers)
        else:
            self.answer(200, body, headers)

    def first_get(self, mode):
        with self.failed_lock:
            first = (mode, self.path) not in self.failed_once
            self.failed_once.add((mode, self.path))
        return first

    def answer_range(self, body, wanted, headers):
        first, _, last = wanted.partition("-")
        first = int(first or 0)
        if first >= len(body):
            headers["Content-Range"] = "bytes */%d" % len(body)
            self.answer(416, b"", headers)
            return
        last = min(int(last) if last else len(body) - 1, len(body) - 1)
        headers["Content-Range"] = "bytes %d-%d/%d" % (first, last, len(body))
        self.answer(206, body[first:last + 1], headers)

    def answer_chunked(self, body, headers, length):
        """A 200 whose Content-Length says length while the chunked body carries body."""
        self.status = 200
        self.send_response(200)
        for key, value in headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(length))
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.close_connection = True
        self.end_headers()
        if self.head:
            return
        for at in range(0, len(body), 64 << 10):
            piece = body[at:at + (64 << 10)]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.sent += len(piece)
        self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def answer(self, status, body, headers, length=-1, piece=64 << 10, delay=0.0):
        """Sends status and headers, then the body (none for HEAD); length None omits
        Content-Length and closes the connection afterwards, a length other than the body's
        does the same."""
        self.status = status
        self.send_response(status)
        for key, value in headers.items():
            self.send_header(key, value)
        if length == -1:
            length = len(body)
        if length is not None:
            self.send_header("Content-Length", str(length))
        if length != len(body):
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.head:
            return
        if self.throttle and not delay:
            delay = piece / (self.throttle * 1024.0)
        for at in range(0, len(body), piece):
            self.wfile.write(body[at:at + piece])
            self.wfile.flush()
            self.sent += len(body[at:at + piece])
            if delay:
                time.sleep(delay)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log")
    parser.add_argument("--sent-log")
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    parser.add_argument("--modes", default="")
    args = parser.parse_args()
    Handler.root = args.root
    Handler.log_file = args.log
    Handler.sent_log = args.sent_log
    Handler.throttle = args.throttle
    Handler.default_modes = args.modes
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
