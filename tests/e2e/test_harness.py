"""The harness itself, driven with a toy GTK program instead of the shell: if these
fail, the other end-to-end tests can't be trusted."""

import http.client
import json
import os
import socket
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse

import harness
from harness import ShellSession

sys.path.insert(0, str(harness.DEMO_SERVER.parent))
import server as demo_server  # noqa: E402  (demo/server.py)

TOY = str(harness.SUPPORT_DIR / "toy_window.py")
OPENER = str(harness.SUPPORT_DIR / "opener_recorder.sh")


def is_alive(pid):
    """A zombie counts as gone: PID 1 may reap orphans late."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except OSError:
        return False


def processes_with_home(home):
    """Live processes whose environment names this HOME: what a session must not leave."""
    marker = f"HOME={home}".encode() + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if marker in environ.read() and is_alive(entry):
                        found.append(int(entry))
            except OSError:
                continue
    return found


def host_port_open(port):
    try:
        socket.create_connection(("127.0.0.1", port), 1).close()
        return True
    except OSError:
        return False


class DemoServerTest(unittest.TestCase):
    """The demo suite's endpoints, which the other tests take on trust."""

    @classmethod
    def setUpClass(cls):
        cls.server = demo_server.make_server(0)
        cls.port = cls.server.server_address[1]
        cls.thread = threading.Thread(target=cls.server.serve_forever, daemon=True)
        cls.thread.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def request(self, method, path, body=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            connection.request(method, path, body=body)
            answer = connection.getresponse()
            return answer.status, dict(answer.getheaders()), answer.read()
        finally:
            connection.close()

    def test_answers(self):
        cases = [  # method, raw path, status, a text the body holds
            ("GET", "/", 200, "data-pagina=\"home\""),
            ("HEAD", "/", 200, ""),
            ("GET", "/status/404", 404, "Stato 404"),
            ("POST", "/status/404", 404, "Stato 404"),
            ("DELETE", "/status/500", 500, "Stato 500"),
            ("HEAD", "/status/500", 500, ""),
            ("GET", "/app/impostazioni", 200, "Impostazioni dell’area App"),
            ("GET", "/pro/impostazioni", 200, "Impostazioni dell’area Pro"),
            ("GET", "/pro", 200, "Area Pro"),
            ("GET", "/pro/eventi/12", 200, "/pro/eventi/12"),
            ("GET", "/offline", 200, "data-pagina=\"connessione\""),
            ("GET", "/prova", 404, "Pagina non trovata"),
            ("GET", "/../server.py", 404, "Pagina non trovata"),
            ("GET", "/%2e%2e/server.py", 404, "Pagina non trovata"),
            ("GET", "/.quadrivia-guscio/stampa", 404, "Pagina non trovata"),
            ("POST", "/", 405, ""),
        ]
        for method, path, status, text in cases:
            with self.subTest(method=method, path=path):
                got, headers, body = self.request(method, path)
                self.assertEqual(got, status)
                self.assertEqual(headers.get("Cache-Control"), "no-store")
                self.assertIn(text, body.decode("utf-8"))
                if method == "HEAD":
                    self.assertEqual(body, b"")

    def test_downloads_carry_any_name(self):
        names = ["report.pdf", "a:b\\c.txt", " .profile ", "..", "ri\x01ga\u202eal.txt",
                 'virgolette "e" barre \\ .txt', "perché è così.txt"]
        for name in names:
            with self.subTest(name=name):
                status, headers, body = self.request(
                    "GET", "/download?name=" + urllib.parse.quote(name, safe=""))
                self.assertEqual(status, 200)
                disposition = headers["Content-Disposition"]
                self.assertTrue(disposition.startswith("attachment; "))
                encoded = disposition.split("filename*=UTF-8''", 1)[1]
                self.assertEqual(urllib.parse.unquote(encoded), name)
                fallback = disposition.split('filename="', 1)[1].split('"; ', 1)[0]
                self.assertTrue(all(0x20 <= ord(c) < 0x7F and c not in '"\\' for c in fallback))
                self.assertGreater(len(body), 0)

    def test_log_reports_and_slow_answers(self):
        self.request("POST", "/__log/clear")
        self.request("GET", "/slow?ms=300")
        started = time.monotonic()
        self.assertEqual(self.request("GET", "/slow?ms=300")[0], 200)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        self.assertEqual(self.request("POST", "/__report", b'{"tipo": "x", "n": [1]}')[0], 204)
        self.assertEqual(self.request("POST", "/__report", b"{non json")[0], 400)
        log = json.loads(self.request("GET", "/__log")[2])
        self.assertEqual([(e["method"], e["path"]) for e in log],
                         [("GET", "/slow?ms=300"), ("GET", "/slow?ms=300")])
        reports = json.loads(self.request("GET", "/__reports")[2])
        self.assertEqual([r["data"] for r in reports], [{"tipo": "x", "n": [1]}])
        self.request("POST", "/__reports/clear")
        self.assertEqual(json.loads(self.request("GET", "/__reports")[2]), [])


class SessionTest(unittest.TestCase):
    def test_services_of_a_session(self):
        with ShellSession(shell=TOY, launch=False) as s:
            home = s.home
            with self.subTest("X server and window manager"):
                self.assertIn("window id", s.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))
                self.assertIn("1920x1080", s.run(["xdpyinfo"]))

            with self.subTest("notifications reach the recorder with their hints"):
                s.run(["notify-send", "-a", "Prova", "-h", "string:desktop-entry:prova.desktop",
                       "Titolo è", "Corpo & testo"])
                note, = s.wait_for_notifications(1)
                self.assertEqual((note["app_name"], note["summary"], note["body"]),
                                 ("Prova", "Titolo è", "Corpo & testo"))
                self.assertEqual(note["hints"].get("desktop-entry"), "prova.desktop")

            with self.subTest("the demo server logs requests and keeps reports"):
                page = s.http("GET", "/?x=1")
                self.assertIn("data-pagina=\"home\"", page)
                self.assertEqual(s.wait_for_request("/?x=1")["method"], "GET")
                s.http("POST", "/__report", '{"tipo": "prova", "n": 1}')
                self.assertEqual(s.wait_for_report("prova", n=1)["n"], 1)
                s.clear_server_log()
                s.clear_reports()
                self.assertEqual((s.server_log(), s.reports()), ([], []))

            with self.subTest("the opener recorder writes one line per call"):
                s.run([OPENER, "https://example.org/", "mailto:a@b.example"])
                s.run([OPENER, "tel:+39 06 1"])
                self.assertEqual([c["argv"] for c in s.opener_calls()],
                                 [["https://example.org/", "mailto:a@b.example"], ["tel:+39 06 1"]])

            with self.subTest("GLib finds the session's Downloads folder"):
                found = s.run([harness.SYSTEM_PYTHON, "-c",
                               "from gi.repository import GLib; print(GLib.get_user_special_dir("
                               "GLib.UserDirectory.DIRECTORY_DOWNLOAD))"])
                self.assertEqual(found.strip(), str(s.downloads))
        self.assertEqual(processes_with_home(home), [])

    def test_driving_a_program(self):
        with ShellSession(shell=TOY) as s:
            home = s.home
            first = s.main_window()
            self.assertEqual(first.name, "Finestra di prova")
            s.wait_for_stderr(r"^\[prova\] finestra 1$")

            with self.subTest("geometry is the frame origin and the content size"):
                s.move_resize(first.xid, 200, 150, 1000, 700)
                geometry = harness.wait_until(
                    lambda: (lambda g: g if (g.width, g.height) == (1000, 700) else None)(
                        s.geometry(first.xid)), 10, "the window takes its new size")
                self.assertEqual((geometry.x, geometry.y), (200, 150))
                left, _, top, _ = s.window(first.xid).frame_extents
                client = s.client_geometry(first.xid)
                self.assertEqual((client.x - left, client.y - top), (200, 150))

            with self.subTest("keys reach the window's accelerators"):
                s.key(first.xid, "ctrl+n")
                first_again, second = s.wait_for_windows(2)
                self.assertEqual(first_again.xid, first.xid)

            with self.subTest("maximize and minimize show in the window state"):
                s.maximize(second.xid)
                harness.wait_until(lambda: s.window(second.xid).maximized, 10, "maximized")
                s.minimize(second.xid)
                harness.wait_until(lambda: s.window(second.xid).minimized, 10, "minimized")

            with self.subTest("buttons are pressed by label through AT-SPI"):
                mark = s.stderr_mark()
                pressed = s.atspi_click("Premi qui", role="push button")
                self.assertEqual(pressed["role"], "push button")
                s.wait_for_stderr(r"^\[prova\] premuto$", after=mark)
                self.assertIsNone(s.atspi_find("Nessun elemento così"))

            with self.subTest("screenshots"):
                shot = s.screenshot(s.logs / "schermo.png")
                self.assertGreater(shot.stat().st_size, 1000)

            s.close(second.xid)
            s.wait_for_windows(1)
            s.close(first.xid)
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.stderr_lines()[-1], "[prova] fine")
        self.assertEqual(processes_with_home(home), [])

    def test_teardown_stops_a_running_program(self):
        with ShellSession(shell=TOY, server=False) as s:
            s.main_window()
            pid, home = s.pid, s.home
        self.assertFalse(is_alive(pid))
        self.assertEqual(processes_with_home(home), [])

    @unittest.skipUnless(os.geteuid() == 0, "network namespaces need root")
    def test_network_namespace(self):
        def namespaces():
            return subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout

        host_busy = host_port_open(harness.suite_port())
        with ShellSession(shell=TOY, launch=False, netns=True) as s:
            name = s.netns
            self.assertIn(name, namespaces())
            s.http("GET", "/offline")
            self.assertEqual(s.wait_for_request("/offline")["method"], "GET")
            if not host_busy:
                self.assertFalse(host_port_open(s.port), "the server must listen only inside")

            def has_default_route():
                return "default" in s.run(["ip", "-n", name, "route", "show", "default"])
            self.assertTrue(has_default_route())
            s.set_online(False)
            self.assertFalse(has_default_route())
            s.set_online(True)
            self.assertTrue(has_default_route())
        self.assertNotIn(name, namespaces())


if __name__ == "__main__":
    unittest.main()
