"""Serves a built site at http://127.0.0.1:PORT/ until interrupted, as scripts/web.sh does and the
tests do: the checksum list SHA256SUMS as plain text, the rest by its name's type; pages, scripts,
style and the module gzipped for a browser that takes it, as a web host would. Each answer says
how long a browser may keep it (cache_control): a year for the files whose names change with
their contents (the fingerprinted folder static/, the downloads, named by version); the pages,
the service worker, the manifests and SHA256SUMS are asked again each time.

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
COMPRESSED = {".html", ".css", ".js", ".wasm", ".svg", ".txt", ".ico", ".webmanifest"}
TYPES = {".webmanifest": "application/manifest+json", ".wasm": "application/wasm",
         ".webp": "image/webp"}
KEPT_A_YEAR = "public, max-age=31536000, immutable"
ASKED_EACH_TIME = "no-cache"


def cache_control(path):
    """How long a browser may keep the file at this path of the site (relative, with /)."""
    folder, _, name = path.lstrip("/").partition("/")
    if folder == "static" or (folder == "downloads" and name and name not in TEXT_FILES):
        return KEPT_A_YEAR
    if path.lstrip("/") in ("favicon.ico", "images/scene.png"):
        return "public, max-age=86400"  # lasting addresses that other sites and browsers ask for
    return ASKED_EACH_TIME


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    quiet = False

    def guess_type(self, path):
        if os.path.basename(path) in TEXT_FILES:
            return "text/plain; charset=utf-8"
        return TYPES.get(os.path.splitext(path)[1]) or super().guess_type(path)

    def send_response(self, code, message=None):
        super().send_response(code, message)
        self.answered = code

    def end_headers(self):
        path = self.path.split("?", 1)[0]
        ok = getattr(self, "answered", 200) in (200, 304)
        self.send_header("Cache-Control", cache_control(path) if ok else ASKED_EACH_TIME)
        super().end_headers()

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
