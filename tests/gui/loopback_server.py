#!/usr/bin/env python3
"""Loopback HTTP server for the load-error tests. Prints its port on the first line of stdout
and serves until stdin closes.

  /ok.html        a small page              /404        404 with "404 Not Found"
  /loop           redirects to itself       /never      accepts, never answers
  /close          closes without answering  /binary     application/octet-stream
  /broken-image.html  a page whose image is on a port nobody listens on
"""
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, ctype, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/ok.html":
            self.send_body(200, "text/html", b"<html><head><title>OK Page</title></head><body>fine</body></html>")
        elif path == "/404":
            self.send_body(404, "text/html", b"<html><head><title>404 Not Found</title></head><body>gone</body></html>")
        elif path == "/loop":
            self.send_body(302, "text/html", b"", [("Location", "/loop")])
        elif path == "/never":
            time.sleep(3600)
        elif path == "/close":
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True
        elif path == "/broken-image.html":
            probe = socket.socket()
            probe.bind(("127.0.0.1", 0))
            closed = probe.getsockname()[1]
            probe.close()
            page = "<html><head><title>Broken Image</title></head><body><img src='http://127.0.0.1:%d/x.png'></body></html>" % closed
            self.send_body(200, "text/html", page.encode())
        elif path == "/binary":
            self.send_body(200, "application/octet-stream", bytes(range(256)) * 64)
        else:
            self.send_body(404, "text/plain", b"no such test page")


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass  # clients that give up (stopped loads) are expected


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()


if __name__ == "__main__":
    main()
