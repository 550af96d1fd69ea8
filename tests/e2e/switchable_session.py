"""A shell session whose suite server is switchable_suite.py: the demo suite with a switch
on its root page and a command channel to the test pages under demo/site/prove/.

    with SwitchableSession(launch=False) as s:
        s.land_on("/prove/notifiche.html")   # the start page hands over to this page
        s.start_shell()
        result = s.page_result("notifiche")
"""

import os
import re
from pathlib import Path

import harness
from harness import ShellSession, start_group, wait_until

SWITCHABLE_SUITE = Path(__file__).resolve().with_name("switchable_suite.py")
BRIDGE_PREFIX = "/.quadrivia-guscio/"


class SwitchableSession(ShellSession):
    def __init__(self, *args, **kwargs):
        # A namespace of its own keeps the suite's port free of other sessions, where
        # namespaces can be made.
        kwargs.setdefault("netns", os.geteuid() == 0)
        super().__init__(*args, **kwargs)

    def start_server(self):
        # The harness starts the server named by its module; this session's server extends
        # the demo suite, so it is swapped in for the time of the start.
        saved = harness.DEMO_SERVER
        harness.DEMO_SERVER = SWITCHABLE_SUITE
        try:
            super().start_server()
        finally:
            harness.DEMO_SERVER = saved

    def start_helper(self, name, argv, **popen):
        """Starts a program of the test inside the session (its namespace, its
        environment); the session stops it with its own programs."""
        process = start_group(self._in_netns(argv), env=self.env(), **popen)
        self._processes[name] = process
        return process

    def set_root(self, mode):
        """How "/" answers from now on: "normale", "404", "500", "chiudi", "muto",
        or "vai /PATH"."""
        self._http("POST", "/__radice", mode)

    def land_on(self, path):
        """The suite's "/" redirects to path, so the start page hands over to it."""
        self.set_root("vai " + path)

    def start_on(self, path):
        """Starts the shell with the suite's "/" leading to path; the main window."""
        self.land_on(path)
        self.start_shell()
        return self.main_window()

    def command(self, text):
        """A command for the test page shown."""
        self._http("POST", "/__comando", text)

    def grant_notifications(self):
        """The user allowed notifications in an earlier run."""
        self.data_dir.mkdir(parents=True, exist_ok=True)
        self.permission_file.write_text("si\n", encoding="utf-8")

    def page_result(self, kind, timeout=30, after=0):
        """What a test page reported for its scenario (its "dati")."""
        return self.wait_for_report(kind, timeout=timeout, after=after)["dati"]

    def root_requests(self, after=0):
        """The requests for "/" from index after of the server's log on."""
        return [e for e in self.server_log()[after:] if e["path"] == "/"]

    def bridge_requests_seen_by_server(self):
        return [e["path"] for e in self.server_log() if e["path"].startswith(BRIDGE_PREFIX)]

    def wait_for_page_title(self, title, timeout=20):
        """A shown web document with this title (exact, or a compiled regex)."""
        def shown():
            for document in self.atspi_documents():
                text = document.get("Title", "")
                if title.search(text) if hasattr(title, "search") else text == title:
                    return document
            return None
        return wait_until(shown, timeout, f"a page titled {title!r} is shown", interval=0.3)


def countdown_seconds(text):
    """N of "Nuovo tentativo fra N s", or None."""
    found = re.fullmatch(r"Nuovo tentativo fra (\d+) s", text or "")
    return int(found.group(1)) if found else None
