#!/usr/bin/env python3
"""Serves the page's folder over HTTP, as a static web server with precompressed files does:
a request for X is answered with X.gz (Content-Encoding: gzip) when the client accepts
gzip and X.gz lies beside X, made from it (not older). Loopback only unless told otherwise.
  scripts/serve.py [--bind ADDRESS] [--port N] FOLDER   (port 0: any free port)
Prints "serving http://ADDRESS:PORT/" once it listens."""
import argparse
import functools
import http.server
import os
import sys


def accepts_gzip(header):
    """Whether an Accept-Encoding header allows gzip (a q of 0 refuses it)."""
    for item in header.split(','):
        name, _, params = item.strip().partition(';')
        if name.strip().lower() not in ('gzip', '*'):
            continue
        quality = params.strip().lower()
        if quality.startswith('q='):
            try:
                return float(quality[2:]) > 0
            except ValueError:
                return False
        return True
    return False


def packed_copy_fits(path, packed):
    """Whether a file has a gzipped copy made from it (not older: a stale copy would send
    the page of an earlier build)."""
    try:
        return os.path.isfile(path) and os.path.getmtime(packed) >= os.path.getmtime(path)
    except OSError:
        return False


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'  # keeps connections open, as real servers do

    def send_head(self):
        path = self.translate_path(self.path)
        packed = path + '.gz'
        if not packed_copy_fits(path, packed):
            return super().send_head()
        if not accepts_gzip(self.headers.get('Accept-Encoding', '')):
            self.vary = True
            return super().send_head()
        try:
            body = open(packed, 'rb')
        except OSError:
            self.send_error(404, 'File not found')
            return None
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(os.fstat(body.fileno()).st_size))
        self.send_header('Vary', 'Accept-Encoding')
        self.end_headers()
        return body

    def end_headers(self):
        # The plain answer for a file that also lies packed depends on Accept-Encoding too.
        if getattr(self, 'vary', False):
            self.send_header('Vary', 'Accept-Encoding')
            self.vary = False
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description='Serves a folder, with its precompressed .gz files.')
    parser.add_argument('--bind', default='127.0.0.1', help='address to listen on (default 127.0.0.1)')
    parser.add_argument('--port', type=int, default=8000, help='port (default 8000; 0 picks a free one)')
    parser.add_argument('folder')
    arguments = parser.parse_args()
    if not os.path.isdir(arguments.folder):
        parser.error(f'{arguments.folder} is no folder')
    handler = functools.partial(Handler, directory=arguments.folder)
    with http.server.ThreadingHTTPServer((arguments.bind, arguments.port), handler) as server:
        host, port = server.server_address[:2]
        print(f'serving http://{host}:{port}/', flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
