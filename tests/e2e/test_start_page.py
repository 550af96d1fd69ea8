"""The built-in start page, end to end.

Two ways in, because the start page runs no script of the tests:
- the real shell against the switchable demo suite: what the page asks of the network and
  when (the suite's request log, with times), where it hands over, the window's history,
  and how it looks (screenshots);
- the same page in a bare WebKitGTK view (start_page_view.py), served with the bytes and
  the policy header that the shell's own code produces (dump_start_page): what the page
  shows, state by state, what its policy admits, and a start page that finds no address.
Every session runs in a network namespace of its own, so going offline is real.
"""

import json
import os
import re
import subprocess
import threading
import time
import unittest
from pathlib import Path

from harness import SYSTEM_PYTHON, HarnessError
from switchable_session import SwitchableSession

# Every session runs in a network namespace of its own, so this file can run beside others.
NETWORK_NAMESPACE = True

HERE = Path(__file__).resolve().parent
VIEW = HERE / "start_page_view.py"

TITLES = {
    "rete": "Sei senza connessione",
    "server": "Il server non risponde",
    "indirizzo": "Non so quale indirizzo aprire",
}
EXPLANATIONS = {
    "rete": "Controlla il Wi-Fi o il cavo di rete. Appena il computer torna in rete, "
            "riprovo da solo.",
    "server": "La connessione c\u2019è, ma Quadrivia Suite non risponde in questo momento. "
              "Riprovo da solo fra poco.",
    "indirizzo": "Questa copia dell\u2019app è stata costruita senza l\u2019indirizzo della suite.",
}


def dump_tool():
    """The helper that writes the pages and policy as the shell serves them."""
    given = os.environ.get("QUADRIVIA_START_PAGE_DUMP")
    if given:
        return Path(given)
    shell = os.environ.get("QUADRIVIA_SHELL", "")
    return Path(shell).resolve().parents[1] / "tests" / "e2e" / "dump_start_page"


def needs_namespace(test):
    return unittest.skipUnless(os.geteuid() == 0, "needs a network namespace (root)")(test)


def error_section(reason):
    """The page state of the error section for a reason, but for the detail line."""
    return {"attesa": False, "errore": True, "titolo": TITLES[reason],
            "spiegazione": EXPLANATIONS[reason], "bottoneAttivo": True,
            "titoloDocumento": TITLES[reason] + " \u00b7 Quadrivia Suite"}


def shows(state, expected):
    return all(state.get(k) == v for k, v in expected.items())


# ---- the page in a bare web view ------------------------------------------------------

class StartPageView:
    """start_page_view.py in a session, with what it reported so far."""

    def __init__(self, session, policy="widened", suite=None, name="start-page-view"):
        pages = session.root / "pagine"
        if not pages.is_dir():
            pages.mkdir()
            subprocess.run([str(dump_tool()), str(pages)], check=True, timeout=30)
        argv = [SYSTEM_PYTHON, str(VIEW), "--pages", str(pages),
                "--policy", str(pages / f"policy-{policy}.txt")]
        if suite is not None:
            argv += ["--suite", suite]
        with open(session.logs / f"{name}.log", "ab") as log:
            self.process = session.start_helper(
                name, argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
        self.states = []
        self.answers = {}
        self._next_id = 0
        self._cond = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            message = json.loads(line)
            with self._cond:
                if "stato" in message:
                    self.states.append(message)
                else:
                    self.answers[message["id"]] = message
                self._cond.notify_all()

    def wait_state(self, expected, timeout, after=0, message=""):
        """(index, entry) of the first state from index after on that shows every
        expected field (a dict) or for which expected (a function) holds."""
        test = expected if callable(expected) else (lambda state: shows(state, expected))
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                for index in range(after, len(self.states)):
                    if test(self.states[index]["stato"]):
                        return index, self.states[index]
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    last = self.states[-1]["stato"] if self.states else None
                    raise HarnessError(f"the start page never showed {message or expected}; "
                                       f"last: {last}")
                self._cond.wait(remaining)

    def run(self, body, timeout=20):
        """Runs body as an async function in the page; its value."""
        with self._cond:
            self._next_id += 1
            ident = self._next_id
        self.process.stdin.write((json.dumps({"id": ident, "js": body}) + "\n").encode())
        self.process.stdin.flush()
        with self._cond:
            if not self._cond.wait_for(lambda: ident in self.answers, timeout):
                raise HarnessError(f"no answer from the page to {body!r}")
            answer = self.answers[ident]
        if "errore" in answer:
            raise HarnessError(f"the page failed on {body!r}: {answer['errore']}")
        return answer["valore"]

    def details(self, start, until=None):
        """The detail lines shown from state index start on, in order, without repeats."""
        lines = []
        for entry in self.states[start:until]:
            line = entry["stato"].get("dettaglio")
            if not lines or lines[-1] != line:
                lines.append(line)
        return lines


@needs_namespace
class StartPageInAViewTest(unittest.TestCase):
    def test_no_address_shows_its_section_and_never_asks(self):
        with SwitchableSession(launch=False) as s:
            # The global missing, and the global an empty text: two pages side by side.
            views = {given: StartPageView(s, suite=given, name=f"view-{i}")
                     for i, given in enumerate((None, ""))}
            first = {}
            for given, view in views.items():
                with self.subTest(global_value=given):
                    shown_at, shown = view.wait_state({"errore": True}, 20, message="the page")
                    first[given] = shown_at, shown["stato"]
                    self.assertTrue(shows(shown["stato"], error_section("indirizzo")), shown)
                    self.assertEqual(shown["stato"]["dettaglio"], "", "no countdown")
            # Longer than the countdown would run, then a retry by hand.
            time.sleep(16.5)
            for given, view in views.items():
                with self.subTest(global_value=given):
                    view.run("document.getElementById('riprova').click();")
                    time.sleep(1)
                    shown_at, shown = first[given]
                    self.assertEqual(
                        {json.dumps(e["stato"], sort_keys=True) for e in view.states[shown_at:]},
                        {json.dumps(shown, sort_keys=True)}, "nothing changes")
            self.assertEqual(s.server_log(), [], "no request")

    def test_offline_at_start_then_online(self):
        with SwitchableSession(launch=False) as s:
            s.set_online(False)
            view = StartPageView(s, suite=s.suite_url)
            start, first = view.wait_state({"errore": True}, 20, message="the page")
            self.assertTrue(shows(first["stato"], error_section("rete")), first)
            end, _ = view.wait_state({"dettaglio": "Nuovo tentativo fra 10 s"}, 10, start)
            with self.subTest("counts down, without a request"):
                self.assertEqual(view.details(start, end + 1),
                                 ["Nuovo tentativo fra %d s" % n for n in range(15, 9, -1)])
                self.assertEqual(s.server_log(), [])

            s.set_online(True)
            view.wait_state({"indirizzo": s.suite_url + "/"}, 20, message="the suite")
            with self.subTest("online: one probe, then the suite"):
                probe, page = s.root_requests()[:2]
                self.assertEqual(probe["headers"].get("sec-fetch-mode"), "no-cors")
                self.assertEqual(page["headers"].get("sec-fetch-dest"), "document")

    def test_silent_server_then_offline_then_back(self):
        with SwitchableSession(launch=False) as s:
            s.set_root("muto")
            view = StartPageView(s, suite=s.suite_url)
            # The page as parsed shows the waiting section too; the script's waiting state
            # is the one with the button disabled.
            waiting_at, waiting = view.wait_state({"attesa": True, "bottoneAttivo": False}, 20,
                                                  message="the waiting")
            with self.subTest("waiting while the probe runs"):
                self.assertTrue(shows(waiting["stato"], {
                    "errore": False, "titoloDocumento": "Quadrivia Suite"}), waiting)
                self.assertEqual(len(s.root_requests()), 1)
            error_at, error = view.wait_state({"errore": True}, 12, waiting_at)
            with self.subTest("no answer within 8000 ms"):
                self.assertTrue(shows(error["stato"], error_section("server")), error)
                self.assertTrue(7500 <= error["t"] - waiting["t"] <= 9500,
                                error["t"] - waiting["t"])
                self.assertEqual(error["stato"]["dettaglio"], "Nuovo tentativo fra 15 s")

            view.wait_state({"dettaglio": "Nuovo tentativo fra 12 s"}, 6, error_at)
            s.set_online(False)
            offline_at, offline = view.wait_state({"titolo": TITLES["rete"]}, 15, error_at)
            with self.subTest("offline while the error shows: the network texts, from 15"):
                self.assertTrue(shows(offline["stato"], error_section("rete")), offline)
                self.assertEqual(offline["stato"]["dettaglio"], "Nuovo tentativo fra 15 s")

            probes = len(s.root_requests())
            s.set_online(True)
            again_at, _ = view.wait_state({"attesa": True, "bottoneAttivo": False}, 15,
                                              offline_at, "a new attempt when online")
            with self.subTest("online: a new attempt at once"):
                self.assertEqual(len(s.root_requests()), probes + 1)

            _, error = view.wait_state({"errore": True}, 12, again_at)
            self.assertTrue(shows(error["stato"], error_section("server")), error)
            s.set_root("normale")
            view.run("document.getElementById('riprova').click();")
            view.wait_state({"indirizzo": s.suite_url + "/"}, 10, message="the suite")

    def test_policy_admits_the_suite_and_nothing_else(self):
        with SwitchableSession(launch=False) as s:
            # Without the global the page stays where it is, under the same policy.
            view = StartPageView(s, suite=None)
            view.wait_state({"errore": True}, 20)
            result = view.run("""
                const refused = [];
                document.addEventListener('securitypolicyviolation', (e) => {
                  refused.push([e.effectiveDirective, e.blockedURI]);
                });
                const reach = (url) => fetch(url, {mode: 'no-cors', cache: 'no-store'})
                  .then(() => 'answered', () => 'failed');
                const suite = await reach('%(suite)s/status/404');
                const other = await reach('%(other)s/');
                const inline = document.createElement('script');
                inline.textContent = 'window.inlineRan = true;';
                document.body.appendChild(inline);
                await new Promise((done) => setTimeout(done, 300));
                return {suite, other, inline: window.inlineRan === true, refused};
            """ % {"suite": s.suite_url, "other": s.suite_url.replace("127.0.0.1", "localhost")})
            self.assertEqual(result["suite"], "answered")
            self.assertEqual(result["other"], "failed")
            self.assertFalse(result["inline"])
            self.assertEqual(sorted(d for d, _ in result["refused"]), ["connect-src", "script-src-elem"])
            self.assertEqual([e["path"] for e in s.server_log()], ["/status/404"])

    def test_a_probe_the_policy_refuses_still_opens_the_suite(self):
        with SwitchableSession(launch=False) as s:
            # The policy as configured, before the suite's address is added to it.
            view = StartPageView(s, policy="configured", suite=s.suite_url)
            view.wait_state({"indirizzo": s.suite_url + "/"}, 20, message="the suite")
            requests = s.root_requests()
            self.assertEqual(len(requests), 1, "the probe never left the page")
            self.assertEqual(requests[0]["headers"].get("sec-fetch-dest"), "document")


# ---- the real shell -----------------------------------------------------------------------

def pixels(session, xid, name):
    """The window's content as (width, height, rgb bytes), kept as name in the logs."""
    shot = session.screenshot(session.logs / f"{name}.ppm", xid)
    data = shot.read_bytes()
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height, maxval = (int(fields.group(i)) for i in (1, 2, 3))
    samples = data[fields.end():]
    # Two bytes a sample, most significant first, when the image has more than 8 bits.
    return width, height, samples[::2] if maxval > 255 else samples


def pixel(image, x, y):
    width, _, rgb = image
    at = (y * width + x) * 3
    return tuple(rgb[at:at + 3])


def count_colour(image, colour, tolerance=6):
    width, height, rgb = image
    found = 0
    for at in range(0, width * height * 3, 3):
        if all(abs(rgb[at + i] - colour[i]) <= tolerance for i in range(3)):
            found += 1
    return found


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


class StartPageInTheShellTest(unittest.TestCase):
    def test_hands_over_after_one_probe_and_never_comes_back(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/prove/storia.html")
            history = s.page_result("storia", timeout=30)

            with self.subTest("one probe without credentials, then the suite"):
                probe, page = s.root_requests()
                self.assertEqual(probe["method"], "GET")
                self.assertEqual((probe["headers"].get("sec-fetch-mode"),
                                  probe["headers"].get("sec-fetch-dest")), ("no-cors", "empty"))
                self.assertNotIn("cookie", probe["headers"])
                self.assertNotIn("authorization", probe["headers"])
                self.assertEqual((page["method"], page["headers"].get("sec-fetch-dest")),
                                 ("GET", "document"))

            with self.subTest("the start page left the history"):
                self.assertEqual(history, {"lunghezza": 1,
                                           "indirizzo": s.suite_url + "/prove/storia.html"})

            with self.subTest("Back leads nowhere"):
                requests, reports = len(s.server_log()), len(s.reports("storia"))
                s.key(main.xid, "ctrl+bracketleft")
                time.sleep(4)
                self.assertEqual(s.reports("storia-lasciata"), [], "the page was left")
                self.assertEqual(s.root_requests(after=requests), [])
                self.assertEqual(len(s.reports("storia")), reports)

    @needs_namespace
    def test_offline_at_start_asks_nothing_until_online(self):
        with SwitchableSession(launch=False) as s:
            s.set_online(False)
            main = s.start_on("/prove/storia.html")
            time.sleep(8)
            self.assertEqual(s.server_log(), [])
            self.assertGreater(count_colour(pixels(s, main.xid, "rete"), hex_colour("#6d28d9")),
                               500, "the error section with its button")
            s.set_online(True)
            self.assertEqual(s.page_result("storia", timeout=20)["lunghezza"], 1)

    def test_silent_server_is_tried_again_after_the_countdown(self):
        with SwitchableSession(launch=False) as s:
            s.set_root("muto")
            s.start_shell()
            main = s.main_window()
            first = s.wait_for_request("/", timeout=20)
            time.sleep(max(0.0, first["time"] + 9 - time.time()))
            self.assertGreater(count_colour(pixels(s, main.xid, "server"), hex_colour("#6d28d9")),
                               500, "the error section with its button")
            s.land_on("/prove/storia.html")
            s.page_result("storia", timeout=30)
            probe, page = s.root_requests()[1:3]
            with self.subTest("8 s without an answer, then 15 s of countdown"):
                self.assertTrue(22 <= probe["time"] - first["time"] <= 25,
                                probe["time"] - first["time"])
                self.assertEqual(probe["headers"].get("sec-fetch-mode"), "no-cors")
                self.assertEqual(page["headers"].get("sec-fetch-dest"), "document")

    @needs_namespace
    def test_the_suites_notice_stays_off_the_start_page(self):
        with SwitchableSession(launch=False) as s:
            s.set_root("muto")
            s.start_shell()
            main = s.main_window()
            first = s.wait_for_request("/", timeout=20)
            time.sleep(max(0.0, first["time"] + 9 - time.time()))
            s.set_online(False)
            time.sleep(8)
            # The notice would cover the whole page with its dark backdrop.
            image = pixels(s, main.xid, "server-offline")
            width, height, _ = image
            self.assertEqual(pixel(image, width - 30, height - 30), (255, 255, 255))
            self.assertGreater(count_colour(image, hex_colour("#6d28d9")), 500)

    def test_a_window_without_the_address_never_probes(self):
        with SwitchableSession(launch=False) as s:
            s.start_shell()
            main = s.main_window()
            s.wait_for_report("caricata", timeout=30)
            s.land_on("/prove/locale.html")
            s.key(main.xid, "ctrl+n")
            _, second = s.wait_for_windows(2)
            self.assertEqual(s.page_result("locale-partenza", timeout=20)["suite"], "undefined")
            mark = len(s.server_log())
            time.sleep(17)
            self.assertEqual(s.root_requests(after=mark), [])
            self.assertGreater(count_colour(pixels(s, second.xid, "indirizzo"),
                                            hex_colour("#6d28d9")), 500)


@needs_namespace
class StartPageLookTest(unittest.TestCase):
    """Screenshots of the start page in the real shell, light and dark, with and without
    motion. The suite never answers, so the page waits 8 s and then shows its error."""

    def look(self, name, shell_env=None, settings=None):
        with SwitchableSession(launch=False, shell_env=shell_env) as s:
            if settings:
                folder = s.config_home / "gtk-3.0"
                folder.mkdir(parents=True, exist_ok=True)
                (folder / "settings.ini").write_text(settings, encoding="utf-8")
            s.set_root("muto")
            s.start_shell()
            main = s.main_window()
            first = s.wait_for_request("/", timeout=20)
            # The first paint comes a while after the page's script has started.
            time.sleep(max(0.0, first["time"] + 4 - time.time()))
            waiting = [pixels(s, main.xid, f"{name}-attesa-{i}") for i in range(3)]
            time.sleep(max(0.0, first["time"] + 9.5 - time.time()))
            error = pixels(s, main.xid, f"{name}-errore")
            return waiting, error

    def test_light_and_moving(self):
        waiting, error = self.look("chiaro")
        width, height, _ = waiting[0]
        self.assertEqual(pixel(waiting[0], width // 2, height - 30), (255, 255, 255))
        self.assertGreater(count_colour(error, hex_colour("#6d28d9")), 500)
        self.assertNotEqual(len({shot[2] for shot in waiting}), 1, "the pearl pulses")

    def test_dark_and_still(self):
        waiting, error = self.look("scuro", shell_env={"GTK_THEME": "Adwaita:dark"},
                                   settings="[Settings]\ngtk-enable-animations=false\n")
        width, height, _ = waiting[0]
        self.assertEqual(pixel(waiting[0], width // 2, height - 30), hex_colour("#0a0a0f"))
        self.assertGreater(count_colour(error, hex_colour("#8b5cf6")), 500)
        self.assertEqual(count_colour(error, hex_colour("#6d28d9"), tolerance=0), 0)
        self.assertEqual(len({shot[2] for shot in waiting}), 1, "the pearl stands still")


if __name__ == "__main__":
    unittest.main()
