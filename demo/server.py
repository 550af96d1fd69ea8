#!/usr/bin/env python3
"""The demo suite: a small stand-in for the hosted suite, served on loopback.

It serves the pages of demo/site/ and a few endpoints that the pages and the
end-to-end tests use:

  GET  /__log             every request seen so far (method, path with query,
                          headers), oldest first, as JSON; requests under
                          "/__" are the tests' own channel and are not kept
  POST /__log/clear       forgets the request log
  POST /__report          a page reports what it saw (JSON body)
  GET  /__reports         the reports, oldest first, as JSON
  POST /__reports/clear   forgets the reports
  /download?name=N        an attachment named N (any characters)
  /status/NNN             answers with status NNN, whatever the method
  /slow?ms=N              a page that answers after N milliseconds
  /app/..., /pro/...      the two areas of the suite; unknown pages inside
                          them are generated

Everything is sent with "Cache-Control: no-store". Standard library only.
"""

import argparse
import html
import json
import posixpath
import sys
import threading
import time
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

SITE = Path(__file__).resolve().parent / "site"
AREAS = ("/app", "/pro")
AREA_NAMES = {"/app": "App", "/pro": "Pro"}
MAX_SLOW_MS = 120_000
MAX_BODY_BYTES = 1 << 20

CONTENT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".txt": "text/plain; charset=utf-8",
    ".svg": "image/svg+xml",
    ".json": "application/json",
}


class Journal:
    """The request log and the reports, shared by the server's threads."""

    def __init__(self):
        self._lock = threading.Lock()
        self.requests = []
        self.reports = []

    def add_request(self, entry):
        with self._lock:
            self.requests.append(entry)

    def add_report(self, entry):
        with self._lock:
            self.reports.append(entry)

    def snapshot(self, name):
        with self._lock:
            return list(getattr(self, name))

    def clear(self, name):
        with self._lock:
            getattr(self, name).clear()


def content_disposition(name):
    """An attachment header that carries any name: the UTF-8 form for clients
    that read it, and an ASCII stand-in for those that don't."""
    fallback = "".join(c if 0x20 <= ord(c) < 0x7F and c not in '"\\' else "_" for c in name)
    encoded = urllib.parse.quote(name, safe="")
    return f"attachment; filename=\"{fallback}\"; filename*=UTF-8''{encoded}"


def page(title, body):
    return (
        "<!doctype html>\n<html lang=\"it\">\n<head>\n<meta charset=\"utf-8\">\n"
        f"<title>{html.escape(title)}</title>\n"
        "<link rel=\"stylesheet\" href=\"/stile.css\">\n</head>\n"
        f"<body>\n{body}\n<script src=\"/demo.js\"></script>\n</body>\n</html>\n"
    )


def area_page(area, path):
    name = AREA_NAMES[area]
    return page(
        f"Area {name} · Quadrivia Suite",
        f"<main data-pagina=\"area-{name.lower()}\">\n"
        f"<h1>Area {name}</h1>\n<p>Pagina <code>{html.escape(path)}</code> dell’area {name}.</p>\n"
        f"<p><a href=\"{area}/\">Torna all’area {name}</a> · <a href=\"/\">Torna alla home</a></p>\n"
        "</main>",
    )


def resolve_static(path):
    """The file under SITE that a request path names, or None. "/x" may name
    "x.html" or "x/index.html"; nothing outside SITE is ever reached."""
    # normpath of an absolute path never climbs above "/".
    clean = posixpath.normpath("/" + path.lstrip("/"))
    candidate = SITE / clean.lstrip("/")
    options = [candidate / "index.html"] if path.endswith("/") else [
        candidate, candidate / "index.html", candidate.with_name(candidate.name + ".html")]
    for option in options:
        try:
            option.resolve().relative_to(SITE)
        except ValueError:
            continue
        if option.is_file():
            return option
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuadriviaDemo/1"
    journal: Journal = None  # set by make_server()
    verbose = False

    # Every method goes through one dispatcher, so the status pages answer
    # whatever is asked of them.
    def do_GET(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def do_PUT(self):
        self.dispatch()

    def do_DELETE(self):
        self.dispatch()

    def do_PATCH(self):
        self.dispatch()

    def do_OPTIONS(self):
        self.dispatch()

    def log_message(self, format, *args):
        if self.verbose:
            sys.stderr.write("demo: %s %s\n" % (self.address_string(), format % args))

    def send_error(self, code, message=None, explain=None):
        # Malformed requests and unknown methods get the same headers as everything else.
        self.close_connection = True
        self.send(code, page(f"Errore {int(code)}", f"<h1>{int(code)}</h1>"))

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(min(length, MAX_BODY_BYTES)) if length > 0 else b""

    def send(self, status, body=b"", content_type="text/html; charset=utf-8", headers=()):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        no_body = self.command == "HEAD" or status in (204, 304) or status < 200
        self.send_header("Content-Length", "0" if status in (204, 304) else str(len(body)))
        self.end_headers()
        if not no_body:
            self.wfile.write(body)

    def send_json(self, value, status=200):
        # Escaped to ASCII: a page may report a lone surrogate, which UTF-8 cannot carry.
        self.send(status, json.dumps(value), "application/json; charset=utf-8")

    def dispatch(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        body = self.read_body() if self.command in ("POST", "PUT", "PATCH") else b""
        if not path.startswith("/__"):
            self.journal.add_request({
                "time": time.time(),
                "method": self.command,
                "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
            })
            return self.serve_suite(path, query)
        return self.serve_control(path, body)

    def serve_control(self, path, body):
        routes = {
            ("GET", "/__log"): lambda: self.send_json(self.journal.snapshot("requests")),
            ("GET", "/__reports"): lambda: self.send_json(self.journal.snapshot("reports")),
            ("POST", "/__log/clear"): lambda: self.clear("requests"),
            ("POST", "/__reports/clear"): lambda: self.clear("reports"),
            ("POST", "/__report"): lambda: self.store_report(body),
        }
        action = routes.get((self.command, path))
        if action is None:
            return self.send(HTTPStatus.NOT_FOUND, "sconosciuto\n", "text/plain; charset=utf-8")
        return action()

    def clear(self, name):
        self.journal.clear(name)
        self.send(HTTPStatus.NO_CONTENT)

    def store_report(self, body):
        try:
            data = json.loads(body.decode("utf-8")) if body else None
        except (UnicodeDecodeError, json.JSONDecodeError) as error:
            return self.send(HTTPStatus.BAD_REQUEST, f"JSON non valido: {error}\n",
                             "text/plain; charset=utf-8")
        self.journal.add_report({"time": time.time(), "referer": self.headers.get("Referer"),
                                 "data": data})
        self.send(HTTPStatus.NO_CONTENT)

    def serve_suite(self, path, query):
        if path.startswith("/status/"):
            return self.serve_status(path[len("/status/"):])
        if self.command not in ("GET", "HEAD"):
            return self.send(HTTPStatus.METHOD_NOT_ALLOWED, page("Metodo non ammesso", "<h1>405</h1>"),
                             headers=[("Allow", "GET, HEAD")])
        if path == "/download":
            return self.serve_download(query.get("name", ["download.bin"])[0])
        if path == "/slow":
            return self.serve_slow(query.get("ms", ["1000"])[0])
        found = resolve_static(urllib.parse.unquote(path))
        if found is not None:
            content_type = CONTENT_TYPES.get(found.suffix, "application/octet-stream")
            return self.send(HTTPStatus.OK, found.read_bytes(), content_type)
        for area in AREAS:
            if path == area or path.startswith(area + "/"):
                return self.send(HTTPStatus.OK, area_page(area, path))
        return self.send(HTTPStatus.NOT_FOUND, page(
            "Pagina non trovata · Quadrivia Suite",
            "<main data-pagina=\"non-trovata\">\n<h1>Pagina non trovata</h1>\n"
            f"<p><code>{html.escape(path)}</code> non esiste.</p>\n"
            "<p><a href=\"/\">Torna alla home</a></p>\n</main>"))

    def serve_status(self, code_text):
        if not (code_text.isdigit() and 200 <= int(code_text) <= 599):
            return self.send(HTTPStatus.NOT_FOUND, page("Stato sconosciuto", "<h1>404</h1>"))
        code = int(code_text)
        return self.send(code, page(f"Stato {code} · Quadrivia Suite",
                                    f"<main data-pagina=\"stato\">\n<h1>Stato {code}</h1>\n"
                                    "<p><a href=\"/\">Torna alla home</a></p>\n</main>"))

    def serve_download(self, name):
        content = f"File di prova di Quadrivia Suite: {name!r}\n".encode("utf-8")
        self.send(HTTPStatus.OK, content, "application/octet-stream",
                  headers=[("Content-Disposition", content_disposition(name))])

    def serve_slow(self, ms_text):
        try:
            ms = max(0, min(int(ms_text), MAX_SLOW_MS))
        except ValueError:
            ms = 1000
        time.sleep(ms / 1000)
        self.send(HTTPStatus.OK, page("Pagina lenta · Quadrivia Suite",
                                      "<main data-pagina=\"lenta\">\n<h1>Pagina lenta</h1>\n"
                                      f"<p>Risposta dopo {ms} ms.</p>\n"
                                      "<p><a href=\"/\">Torna alla home</a></p>\n</main>"))


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def make_server(port, verbose=False, host="127.0.0.1"):
    """A server with a fresh request log and reports; port 0 picks a free port."""
    handler = type("DemoHandler", (Handler,), {"journal": Journal(), "verbose": verbose})
    return Server((host, port), handler)


def serve(port, verbose=False, host="127.0.0.1"):
    server = make_server(port, verbose, host)
    # Tests wait for this line: the socket is listening once it is printed.
    print(f"in ascolto su http://{host}:{server.server_address[1]}", flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


def main(argv=None):
    parser = argparse.ArgumentParser(description="Demo suite for Quadrivia Suite, on 127.0.0.1.")
    parser.add_argument("port", nargs="?", type=int, default=8765, help="port (default 8765)")
    parser.add_argument("--verbose", action="store_true", help="log every request on stderr")
    args = parser.parse_args(argv)
    serve(args.port, args.verbose)


if __name__ == "__main__":
    main()
