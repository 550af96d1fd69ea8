#!/usr/bin/python3
"""The shell's start page in a bare WebKitGTK view, for the tests that must look inside it.

    start_page_view.py --pages DIR --policy FILE [--suite TEXT]

DIR holds the pages as the shell serves them and FILE the policy header of "index.html"
(both written by dump_start_page). They are served under the shell's local scheme,
registered as secure as the shell does, with the header on the HTML page. With --suite,
the global "QUADRIVIA_SUITE" is defined at document start of the local pages, as the
shell's main window does; without it the page finds none.

Standard output: one JSON object a line. {"stato": {...}, "t": ms} whenever what the page
shows changes (sampled every 100 ms); {"id": N, "valore": ...} or {"id": N, "errore": ...}
for each command read from standard input, a JSON object {"id": N, "js": BODY}, whose BODY
runs as an async function in the page.

Runs under Debian's /usr/bin/python3 (python3-gi, WebKit2 4.1).
"""

import argparse
import json
import sys
import time
from pathlib import Path

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Soup", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gio, GLib, Gtk, Soup, WebKit2  # noqa: E402

SCHEME = "quadrivia"
START = SCHEME + "://localhost/index.html"

STATE = """
var q = function (id) { return document.getElementById(id); };
var stato = { indirizzo: location.href, titoloDocumento: document.title };
if (q('attesa')) {
  stato.attesa = !q('attesa').hidden;
  stato.errore = !q('assente').hidden;
  stato.titolo = q('titolo').textContent;
  stato.spiegazione = q('spiegazione').textContent;
  stato.dettaglio = q('dettaglio').textContent;
  stato.bottoneAttivo = !q('riprova').disabled;
}
return JSON.stringify(stato);
"""


def emit(value):
    sys.stdout.write(json.dumps(value, ensure_ascii=False) + "\n")
    sys.stdout.flush()


class View:
    def __init__(self, pages, policy, suite):
        self.pages = Path(pages)
        self.policy = Path(policy).read_text(encoding="utf-8")
        self.started = time.monotonic()
        self.last_state = None

        context = WebKit2.WebContext.get_default()
        context.register_uri_scheme(SCHEME, self.serve)
        context.get_security_manager().register_uri_scheme_as_secure(SCHEME)

        content = WebKit2.UserContentManager()
        if suite is not None:
            script = ("(function(){if(location.protocol==='%s:'){Object.defineProperty(window,"
                      "'QUADRIVIA_SUITE',{value:%s});}})();" % (SCHEME, json.dumps(suite)))
            content.add_script(WebKit2.UserScript.new(
                script, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                WebKit2.UserScriptInjectionTime.START, None, None))
        self.view = WebKit2.WebView(web_context=context, user_content_manager=content)
        window = Gtk.Window(title="start page")
        window.set_default_size(1000, 700)
        window.add(self.view)
        window.connect("destroy", lambda *_: Gtk.main_quit())
        window.show_all()

        GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()),
                          GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, self.on_input)
        GLib.timeout_add(100, self.sample)
        self.view.load_uri(START)

    def serve(self, request):
        name = request.get_path().lstrip("/") or "index.html"
        path = self.pages / name
        if not path.is_file() or path.suffix not in (".html", ".js", ".css"):
            path = self.pages / "index.html"
        body = GLib.Bytes.new(path.read_bytes())
        stream = Gio.MemoryInputStream.new_from_bytes(body)
        response = WebKit2.URISchemeResponse.new(stream, body.get_size())
        kind = {".html": "text/html", ".js": "text/javascript", ".css": "text/css"}[path.suffix]
        response.set_content_type(kind + "; charset=utf-8")
        headers = Soup.MessageHeaders.new(Soup.MessageHeadersType.RESPONSE)
        headers.replace("Content-Type", kind + "; charset=utf-8")
        if path.suffix == ".html":
            headers.replace("Content-Security-Policy", self.policy)
        response.set_http_headers(headers)
        request.finish_with_response(response)

    def elapsed_ms(self):
        return round((time.monotonic() - self.started) * 1000)

    def sample(self):
        def done(view, result):
            try:
                text = view.evaluate_javascript_finish(result).to_string()
            except GLib.Error:
                return  # between two documents
            if text != self.last_state:
                self.last_state = text
                emit({"t": self.elapsed_ms(), "stato": json.loads(text)})
        self.view.evaluate_javascript("(function(){%s})()" % STATE, -1, None, None, None, done)
        return True

    def on_input(self, channel, condition):
        line = sys.stdin.readline()
        if not line:
            Gtk.main_quit()
            return False
        command = json.loads(line)

        def done(view, result):
            try:
                value = view.call_async_javascript_function_finish(result)
                emit({"id": command["id"], "t": self.elapsed_ms(),
                      "valore": json.loads(value.to_json(0) or "null")})
            except GLib.Error as error:
                emit({"id": command["id"], "t": self.elapsed_ms(), "errore": error.message})
        self.view.call_async_javascript_function(command["js"], -1, None, None, None, None, done)
        return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pages", required=True)
    parser.add_argument("--policy", required=True)
    parser.add_argument("--suite")
    args = parser.parse_args()
    View(args.pages, args.policy, args.suite)
    Gtk.main()


if __name__ == "__main__":
    main()
