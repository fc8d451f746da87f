#!/usr/bin/env python3
"""A stand-in for the network's telemetry database, for tests on 127.0.0.1.

Serves GET .../api/telemetry/?satellite=ID[&start=ISO][&cursor=N] from a
JSON file of frames, page after page, each page's Link header naming the
next one (after a rel="prev" link, so a client must pick rel="next"). Every
request is checked for "Authorization: Token <token>" and logged as one JSON
line. Faults are played on chosen requests to answer badly.

It prints the port it listens on as its first line and serves until its
standard input closes, so it never outlives the test that started it.
"""

import argparse
import datetime
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MILLION = 1_000_000


def parse_time(text):
    moment = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    if moment.tzinfo is None:
        moment = moment.replace(tzinfo=datetime.timezone.utc)
    return moment


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--frames", required=True, help="JSON array of frames, in the order served")
    parser.add_argument("--norad", required=True)
    parser.add_argument("--page-size", type=int, default=25)
    parser.add_argument("--token", default="", help="the token every request must carry")
    parser.add_argument("--cert", help="PEM certificate: serve HTTPS")
    parser.add_argument("--key", help="PEM key of --cert")
    parser.add_argument("--log", help="file to append one JSON line per request to")
    parser.add_argument("--end", choices=["nolink", "404"], default="nolink",
                        help="how the last page ends: no next link, or a next link that answers 404")
    parser.add_argument("--fault", action="append", default=[],
                        help="N:KIND[:ARG] plays KIND on the N-th request (from 1): 429[:RETRY-AFTER], "
                             "notjson, object, nothex, million, link:NEXT-URL, redirect:URL, status:CODE, close, "
                             "hang:SECONDS")
    return parser.parse_args()


class Database:
    """The frames file, read again whenever it changes: a test adds frames
    between fetches from the same server."""

    def __init__(self, args):
        self.args = args
        self.stamp = None
        self.load()
        self.faults = {}
        for fault in args.fault:
            number, kind = fault.split(":", 1)
            self.faults[int(number)] = kind
        self.requests = 0
        self.lock = threading.Lock()

    def load(self):
        stamp = os.stat(self.args.frames)
        stamp = (stamp.st_mtime_ns, stamp.st_size)
        if stamp != self.stamp:
            with open(self.args.frames, encoding="utf-8") as f:
                self.frames = json.load(f)
            self.times = [parse_time(f["timestamp"]) for f in self.frames]
            self.stamp = stamp

    def next_request(self):
        with self.lock:
            self.load()
            self.requests += 1
            return self.requests, self.faults.get(self.requests)

    def log(self, entry):
        if self.args.log:
            with self.lock, open(self.args.log, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TelemetryStandIn/1"
    # Headers and body go out in two writes: without this the body waits
    # for the client's delayed acknowledgement, some 40 ms a page.
    disable_nagle_algorithm = True

    def log_message(self, *args):
        pass

    def do_GET(self):
        db = self.server.db
        number, fault = db.next_request()
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        authorized = self.headers.get("Authorization") == "Token " + db.args.token
        db.log({"request": number, "path": self.path, "authorized": authorized,
                "user_agent": self.headers.get("User-Agent", "")})
        if not url.path.endswith("/api/telemetry/"):
            return self.answer(404, b'{"detail": "Not found."}')
        if db.args.token and not authorized:
            return self.answer(401, b'{"detail": "Invalid token."}')
        if fault:
            return self.play(fault, url, query)
        page, link = self.page(url, query)
        if page is None:
            return self.answer(404, b'{"detail": "Invalid cursor"}')
        self.answer(200, json.dumps(page).encode(), link)

    def page(self, url, query):
        db = self.server.db
        if query.get("satellite", [""])[0] != db.args.norad:
            return [], None
        frames = db.frames
        if "start" in query:
            start = parse_time(query["start"][0])
            frames = [f for f, t in zip(db.frames, db.times) if t >= start]
        cursor = int(query.get("cursor", ["0"])[0])
        if cursor > len(frames) or (cursor == len(frames) and cursor > 0):
            return None, None
        size = db.args.page_size
        page = frames[cursor:cursor + size]
        more = cursor + size < len(frames) or db.args.end == "404"
        links = []
        if cursor > 0:
            links.append('<%s>; rel="prev"' % self.address(url, query, max(0, cursor - size)))
        if more:
            links.append('<%s>; rel="next"' % self.address(url, query, cursor + size))
        return page, ", ".join(links) or None

    def address(self, url, query, cursor):
        scheme = "https" if self.server.db.args.cert else "http"
        items = [(k, v[0]) for k, v in query.items() if k != "cursor"] + [("cursor", str(cursor))]
        return "%s://%s%s?%s" % (scheme, self.headers["Host"], url.path, urllib.parse.urlencode(items))

    def play(self, fault, url, query):
        kind, _, arg = fault.partition(":")
        page, link = self.page(url, query)
        if kind == "429":
            headers = {"Retry-After": arg} if arg and arg != "-" else {}
            return self.answer(429, b'{"detail": "Request was throttled."}', None, headers)
        if kind == "notjson":
            return self.answer(200, b"<html><body>Server Error</body></html>", link, content_type="text/html")
        if kind == "object":
            return self.answer(200, json.dumps({"results": page}).encode(), link)
        if kind == "nothex":
            page = [dict(f) for f in page]
            page[-1]["frame"] = "not-hex!" + page[-1]["frame"][8:]
            return self.answer(200, json.dumps(page).encode(), link)
        if kind == "million":
            return self.million(page[0])
        if kind == "link":
            return self.answer(200, json.dumps(page).encode(), '<%s>; rel="next"' % arg)
        if kind == "redirect":
            return self.answer(302, b"", None, {"Location": arg})
        if kind == "status":
            return self.answer(int(arg), b'{"detail": "failed"}')
        if kind == "close":
            body = json.dumps(page).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return None
        if kind == "hang":
            time.sleep(float(arg))
            return self.answer(200, json.dumps(page).encode(), link)
        raise ValueError("unknown fault " + fault)

    def million(self, frame):
        # Streamed: the client must stop reading long before the end.
        item = json.dumps(frame).encode()
        length = 2 + len(item) * MILLION + (MILLION - 1)
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(length))
        self.end_headers()
        chunk = b",".join([item] * 1000)
        try:
            self.wfile.write(b"[")
            for i in range(MILLION // 1000):
                self.wfile.write((b"," if i else b"") + chunk)
            self.wfile.write(b"]")
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.close_connection = True

    def answer(self, status, body, link=None, headers=None, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        if link:
            self.send_header("Link", link)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)


def main():
    args = parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.db = Database(args)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()  # until the test closes it, or exits
    os._exit(0)  # at once, whatever connections are still open


if __name__ == "__main__":
    main()
