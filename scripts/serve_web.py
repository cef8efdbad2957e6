#!/usr/bin/env python3
"""Serves the web build's site folder on 127.0.0.1, for ./play.sh web.

A file goes out as its brotli (.br) or gzip (.gz) copy beside it when the
browser takes that encoding, with the original's type. The port is the one
asked for, or, when that one is taken, the next free one; the address is
printed either way.

    serve_web.py [--port N] SITE
"""
import argparse
import errno
import http.server
import os
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

    def accepted(self):
        names = self.headers.get("Accept-Encoding", "")
        return {part.split(";")[0].strip().lower() for part in names.split(",")}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        served, encoding = path, None
        for name, suffix in self.ENCODINGS:
            if name in self.accepted() and os.path.isfile(path + suffix):
                served, encoding = path + suffix, name
                break
        try:
            f = open(served, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.send_header("Vary", "Accept-Encoding")
        # Always asked again, so a new build shows at the next reload.
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return f

    def log_message(self, format, *args):
        pass  # quiet: the terminal shows the address and errors only


def main():
    parser = argparse.ArgumentParser(description="Serves the web build's site folder.")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("site")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"serve_web.py: no site in {args.site}")

    def handler(*a, **kw):
        return SiteHandler(*a, directory=args.site, **kw)

    server = None
    for port in list(range(args.port, args.port + 20)) + [0]:
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
            break
        except OSError as e:
            if e.errno not in (errno.EADDRINUSE, errno.EACCES):
                raise
    port = server.server_address[1]
    if args.port and port != args.port:
        print(f"Port {args.port} is in use; taking {port}.")
    print(f"VORTANEL in the browser: http://127.0.0.1:{port}/  (the setup program: http://127.0.0.1:{port}/#setup)")
    print("Ctrl+C stops the server.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
