"""Serves a built site at http://127.0.0.1:PORT/ until interrupted, as scripts/web.sh does and the
tests do: the checksum list SHA256SUMS as plain text, the rest by its name's type; pages, scripts,
style and the module gzipped for a browser that takes it, as a web host would.

  python3 site/serve.py --directory DIR --port N [--quiet]
  python3 site/serve.py --port N --check      # only: is the port free?

A port that is taken, or not ours to use, is said in one line, with status 1."""

import argparse
import errno
import functools
import gzip
import http.server
import io
import os
import sys

TEXT_FILES = {"SHA256SUMS"}
COMPRESSED = {".html", ".css", ".js", ".wasm", ".svg", ".txt", ".ico"}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    quiet = False

    def guess_type(self, path):
        if os.path.basename(path) in TEXT_FILES:
            return "text/plain; charset=utf-8"
        return super().guess_type(path)

    def send_head(self):
        path = self.translate_path(self.path)
        accepted = "gzip" in self.headers.get("Accept-Encoding", "")
        if os.path.isdir(path) or not accepted or \
                os.path.splitext(path)[1] not in COMPRESSED or not os.path.isfile(path):
            return super().send_head()
        with open(path, "rb") as f:
            data = gzip.compress(f.read(), compresslevel=6, mtime=0)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        return io.BytesIO(data)

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def listen(port, directory, quiet):
    handler = functools.partial(SiteHandler, directory=directory)
    SiteHandler.quiet = quiet
    try:
        return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            reason = "is taken"
        elif e.errno == errno.EACCES:
            reason = "is not open to this user"
        else:
            reason = f"cannot be used ({e.strerror})"
        print(f"Port {port} on 127.0.0.1 {reason}: choose another with --port N "
              f"(for example --port {port + 1 if port < 65535 else 8081}).", file=sys.stderr)
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--directory", default=".")
    parser.add_argument("--check", action="store_true", help="only check that the port is free")
    parser.add_argument("--quiet", action="store_true", help="no line for each request")
    args = parser.parse_args()
    if not 0 < args.port < 65536:
        print(f"Port {args.port} is not a port number: choose one from 1 to 65535 with --port N.",
              file=sys.stderr)
        sys.exit(1)
    server = listen(args.port, args.directory, args.quiet)
    if args.check:
        server.server_close()
        return
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
