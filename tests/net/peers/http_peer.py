"""HTTP(S) server for the network tests: loopback only, a free port announced on stdout.

Usage: http_peer.py LOG [CERT KEY]
Every request is appended to LOG as "METHOD PATH". With CERT and KEY it speaks HTTPS.
Paths: /ok (200 "hello"), /missing (404 "not here"), /hop/N (302 to /hop/N-1, /hop/0 is /ok),
/loop (302 to itself), /to?URL (302 to URL), /stall (headers, a little body, then silence),
POST /post (200 "posted"), POST /moved (302 to /ok with the body "moved body").
"""
import http.server
import ssl
import sys
import time
import urllib.parse

log_path = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        with open(log_path, "a") as log:
            log.write(self.command + " " + self.path + "\n")

    def reply(self, status, body, location=None):
        data = body.encode()
        self.send_response(status)
        if location is not None:
            self.send_header("Location", location)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.record()
        path = self.path
        if path == "/ok":
            self.reply(200, "hello")
        elif path.startswith("/hop/"):
            left = int(path[5:])
            self.reply(302, "moving", "/ok" if left == 0 else "/hop/%d" % (left - 1))
        elif path == "/loop":
            self.reply(302, "again", "/loop")
        elif path.startswith("/to?"):
            self.reply(302, "away", urllib.parse.unquote(path[4:]))
        elif path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"partial")
            self.wfile.flush()
            time.sleep(30)
        else:
            self.reply(404, "not here")

    def do_POST(self):
        self.record()
        length = int(self.headers.get("Content-Length", "0"))
        if length:
            self.rfile.read(length)
        if self.path == "/moved":
            self.reply(302, "moved body", "/ok")
        elif self.path == "/post":
            self.reply(200, "posted")
        else:
            self.reply(404, "not here")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
