#!/usr/bin/env python3
"""A stand-in of the network's telemetry database on 127.0.0.1, for tests.

It takes SiDS posts (application/x-www-form-urlencoded), checks every field
the way the database expects it and answers 201 Created. A behaviour file,
read at each request, makes it answer otherwise:

  accept              201 (also when the file is empty or missing)
  refuse REASON...    400 with REASON as the body
  fail                500
  busy SECONDS|DATE   429 with that Retry-After
  hang                never answers (the connection stays open)
  close               closes the connection after half a status line

Every post is logged, one line each, to the log file: the status answered,
a tab, the body as received. A post whose fields are wrong is answered 400
with the field named, and logged as such, whatever the behaviour file says.

usage: sids_stand_in.py --port-file FILE --log FILE --behaviour FILE
                        [--port N] [--cert PEM --key PEM]
"""

import argparse
import http.server
import re
import socket
import ssl
import sys
import threading
import time
import urllib.parse

FIELDS = ["noradID", "source", "timestamp", "frame", "locator", "longitude", "latitude", "version"]
CHECKS = {
    "noradID": re.compile(r"[1-9][0-9]*"),
    "source": re.compile(r".+", re.S),
    "timestamp": re.compile(r"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z"),
    "frame": re.compile(r"([0-9A-F]{2})+"),
    "locator": re.compile(r"longLat"),
    "longitude": re.compile(r"[0-9]{1,3}\.[0-9]{4}[EW]"),
    "latitude": re.compile(r"[0-9]{1,2}\.[0-9]{4}[NS]"),
    "version": re.compile(r".+"),
}


def field_problem(headers, body):
    kind = headers.get("Content-Type", "")
    if kind.split(";")[0].strip() != "application/x-www-form-urlencoded":
        return "content type is '%s'" % kind
    try:
        pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=True)
    except (UnicodeDecodeError, ValueError) as error:
        return "body is not form-encoded ASCII: %s" % error
    names = [name for name, _ in pairs]
    if names != FIELDS:
        return "fields are %s, not %s" % (names, FIELDS)
    for name, value in pairs:
        if not CHECKS[name].fullmatch(value):
            return "field %s: '%s' is not well formed" % (name, value)
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive

    def log_message(self, *args):
        pass

    def answer(self, status, text="", headers=()):
        data = text.encode("utf-8")
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        behaviour = self.server.behaviour()
        word, _, rest = behaviour.partition(" ")
        problem = field_problem(self.headers, body)
        if problem is not None:
            self.server.log(400, body)
            self.answer(400, problem)
        elif word == "hang":
            self.server.log(0, body)
            time.sleep(3600)
        elif word == "close":
            self.server.log(0, body)
            self.wfile.write(b"HTTP/1.1 20")
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif word == "refuse":
            self.server.log(400, body)
            self.answer(400, rest or "refused")
        elif word == "fail":
            self.server.log(500, body)
            self.answer(500, "internal error")
        elif word == "busy":
            self.server.log(429, body)
            self.answer(429, "slow down", [("Retry-After", rest)])
        else:
            self.server.log(201, body)
            self.answer(201, "")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, log_path, behaviour_path):
        super().__init__(address, Handler)
        self.log_lock = threading.Lock()
        self.log_file = open(log_path, "a", encoding="ascii", buffering=1)
        self.behaviour_path = behaviour_path

    def handle_error(self, request, client_address):
        # A client that goes away in the middle (a program ended while its
        # requests were under way) is no fault of the stand-in.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)

    def behaviour(self):
        try:
            with open(self.behaviour_path, encoding="utf-8") as f:
                return f.read().strip() or "accept"
        except FileNotFoundError:
            return "accept"

    def log(self, status, body):
        with self.log_lock:
            self.log_file.write("%d\t%s\n" % (status, body.decode("ascii", "replace")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--behaviour", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()
    server = Server(("127.0.0.1", args.port), args.log, args.behaviour)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(args.port_file + ".part", "w", encoding="ascii") as f:
        f.write(str(server.server_address[1]))
    import os
    os.replace(args.port_file + ".part", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
