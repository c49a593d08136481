#!/usr/bin/python3
"""Serves the web site folder on 127.0.0.1, as a good static host would.

Usage: serve.py --directory build/web/site [--port 8000] [--log-requests]

- Sends the precompressed copy beside a file (FILE.br, else FILE.gz) to a browser that accepts that
  encoding, with Content-Encoding and Vary: Accept-Encoding.
- Every file keeps its name from build to build, so none may be kept unchecked: Cache-Control is
  no-cache with an ETag, and a request for an unchanged file is answered "304 Not Modified". The
  service worker keeps the game for offline play and second visits.
- Only files inside the folder are served; only GET and HEAD.
- With --port 0 a free port is taken. The first line printed is "serving URL"; with --log-requests
  one line per request follows: "METHOD PATH STATUS BYTES" (headers included), for the tests.
"""
import argparse
import email.utils
import os
import sys
import threading
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

TYPES = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
    '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.png': 'image/png', '.mp3': 'audio/mpeg', '.txt': 'text/plain; charset=utf-8',
}
# The encodings a copy beside the file may have, best first.
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    codings = set()
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        q = params.strip()
        if q.startswith('q=') and q[2:].strip() in ('0', '0.0', '0.00', '0.000'):
            continue
        if name:
            codings.add(name.strip().lower())
    return codings


PRINTING = threading.Lock()


class SiteServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that drops a connection (a closed tab, a cancelled download) is not an error.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


class SiteHandler(BaseHTTPRequestHandler):
    server_version = 'tarnwold-serve'
    protocol_version = 'HTTP/1.1'  # connections kept open: a phone's latency is paid once, not per file
    root = '.'
    log_requests = False

    def do_GET(self):
        self.respond(send_body=True)

    def do_HEAD(self):
        self.respond(send_body=False)

    def respond(self, send_body):
        self.sent = 0
        path = self.file_for(urlsplit(self.path).path)
        if not path:
            self.finish_with(HTTPStatus.NOT_FOUND, b'not found\n', 'text/plain; charset=utf-8', send_body)
            return
        encoding, sent_path = None, path
        allowed = accepted(self.headers.get('Accept-Encoding'))
        for name, suffix in ENCODINGS:
            if name in allowed and os.path.isfile(path + suffix):
                encoding, sent_path = name, path + suffix
                break
        info = os.stat(sent_path)
        etag = '"%x-%x%s"' % (info.st_size, int(info.st_mtime_ns // 1000), '-' + encoding if encoding else '')
        headers = {
            'Content-Type': TYPES.get(os.path.splitext(path)[1], 'application/octet-stream'),
            'Cache-Control': 'no-cache',
            'ETag': etag,
            'Last-Modified': email.utils.formatdate(info.st_mtime, usegmt=True),
            'Vary': 'Accept-Encoding',
        }
        if encoding:
            headers['Content-Encoding'] = encoding
        if etag in [t.strip() for t in (self.headers.get('If-None-Match') or '').split(',')]:
            self.send_response(HTTPStatus.NOT_MODIFIED)
            for k, v in headers.items():
                if k not in ('Content-Type', 'Content-Encoding'):
                    self.send_header(k, v)
            self.end_headers()
            self.logged()
            return
        with open(sent_path, 'rb') as f:
            body = f.read()
        self.send_response(HTTPStatus.OK)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if send_body:
            self.write(body)
        self.logged()

    def file_for(self, url_path):
        rel = unquote(url_path)
        if '\0' in rel:
            return None
        if rel.endswith('/'):
            rel += 'index.html'
        root = os.path.realpath(self.root)
        path = os.path.realpath(os.path.join(root, rel.lstrip('/')))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        return path

    def finish_with(self, status, body, content_type, send_body):
        self.send_response(status)
        self.send_header('Content-Type', content_type)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if send_body:
            self.write(body)
        self.logged()

    def flush_headers(self):
        if hasattr(self, '_headers_buffer'):
            self.sent = getattr(self, 'sent', 0) + sum(len(h) for h in self._headers_buffer)
        super().flush_headers()

    def write(self, body):
        self.wfile.write(body)
        self.sent += len(body)

    def logged(self):
        if self.log_requests:
            line = '%s %s %d %d\n' % (self.command, urlsplit(self.path).path, self._status, self.sent)
            with PRINTING:  # one whole line at a time, whichever thread answered
                sys.stdout.write(line)
                sys.stdout.flush()

    def send_response(self, code, message=None):
        self._status = int(code)
        super().send_response(code, message)

    def log_message(self, format, *args):
        pass  # one line per request at most, and only when asked (above)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--directory', required=True)
    parser.add_argument('--port', type=int, default=8000)
    parser.add_argument('--log-requests', action='store_true')
    args = parser.parse_args()
    if not os.path.isdir(args.directory):
        sys.exit('serve: there is no folder %s: build the site first (./play --web --build-only)' % args.directory)
    SiteHandler.root = args.directory
    SiteHandler.log_requests = args.log_requests
    server = SiteServer(('127.0.0.1', args.port), SiteHandler)
    print('serving http://127.0.0.1:%d/' % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
