#!/usr/bin/env python3
"""The demo suite with a switch on its root page "/", for tests of the pages that probe it
(the start page, the connection overlay), and a small command channel to the test pages.

    POST /__radice     body: how "/" answers from now on, whatever the method:
                         "normale"       the demo's home page
                         "404", "500"    that status
                         "chiudi"        the connection is closed without an answer
                         "muto"          the request is accepted and never answered
                         "vai /PATH"     a redirect (302) to /PATH
    POST /__comando    body: a command for the test pages, kept in order
    GET  /__comandi    every command so far, oldest first, as a JSON list of texts

Everything else is the demo suite (demo/server.py), whose request log also lists the
requests for "/". Standard library only; run it as demo/server.py is run.
"""

import json
import os
import sys
import threading
import time
from http import HTTPStatus
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("QUADRIVIA_SOURCE_DIR") or Path(__file__).resolve().parents[2])
sys.path.insert(0, str(SOURCE_DIR / "demo"))

import server as demo  # noqa: E402  (demo/server.py)

# A request held by "muto" gives up after this long, so no thread is left behind for good.
MAX_HOLD_S = 300


class Switch:
    def __init__(self):
        self.changed = threading.Condition()
        self.root = "normale"
        self.commands = []

    def set_root(self, mode):
        with self.changed:
            self.root = mode
            self.changed.notify_all()

    def hold_while_mute(self):
        deadline = time.monotonic() + MAX_HOLD_S
        with self.changed:
            while self.root == "muto" and time.monotonic() < deadline:
                self.changed.wait(deadline - time.monotonic())


class SwitchableHandler(demo.Handler):
    switch = Switch()

    def serve_control(self, path, body):
        text = body.decode("utf-8", "replace").strip()
        if self.command == "POST" and path == "/__radice":
            self.switch.set_root(text)
            return self.send(HTTPStatus.NO_CONTENT)
        if self.command == "POST" and path == "/__comando":
            with self.switch.changed:
                self.switch.commands.append(text)
            return self.send(HTTPStatus.NO_CONTENT)
        if self.command == "GET" and path == "/__comandi":
            with self.switch.changed:
                commands = list(self.switch.commands)
            return self.send(HTTPStatus.OK, json.dumps(commands), "application/json")
        return super().serve_control(path, body)

    def serve_suite(self, path, query):
        if path != "/":
            return super().serve_suite(path, query)
        mode = self.switch.root
        if mode in ("404", "500"):
            return self.serve_status(mode)
        if mode.startswith("vai "):
            return self.send(HTTPStatus.FOUND, "", headers=[("Location", mode[len("vai "):])])
        if mode == "muto":
            self.switch.hold_while_mute()
            self.close_connection = True
            return None
        if mode == "chiudi":
            self.close_connection = True
            return None
        return super().serve_suite(path, query)


if __name__ == "__main__":
    # serve() builds its handler class from the module's Handler.
    demo.Handler = SwitchableHandler
    demo.main()
