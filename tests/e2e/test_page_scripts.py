"""The scripts that the shell injects into suite pages, proven in the real shell against the
demo suite: the test pages under demo/site/prove/ run each scenario inside the web view and
report what they saw; the tests set the scene, read the reports, the suite's request log,
the notification service and the shell's standard error."""

import os
import re
import time
import unittest
import urllib.parse

import harness
from harness import wait_until
from switchable_session import SwitchableSession, countdown_seconds

# Every session runs in a network namespace of its own, so this file can run beside others.
NETWORK_NAMESPACE = True

# The frames' addresses stand on the page's own origin, whatever its base address.
ORIGIN = r"http://127\.0\.0\.1:%d" % harness.suite_port()
NOTIFY_REQUEST = re.compile(
    r"^%s/\.quadrivia-guscio/notifica\?titolo=([^&]*)&testo=([^&]*)&_=(\d+)$" % ORIGIN)
PERMISSION_REQUEST = re.compile(r"^%s/\.quadrivia-guscio/notifiche-permesso\?_=\d+$" % ORIGIN)
PRINT_REQUEST = re.compile(r"^%s/\.quadrivia-guscio/stampa\?\d+$" % ORIGIN)

# The frames go 2000 ms after they came; the page notices both a little late.
FRAME_LIFETIME_MS = (1950, 2600)


def encode_uri_component(text):
    """What the page's encodeURIComponent gives."""
    return urllib.parse.quote(text, safe="-_.!~*'()")


def assert_frames_hidden_and_removed(test, frames, count):
    test.assertEqual(len(frames), count, frames)
    for frame in frames:
        with test.subTest(frame=frame["src"][:60]):
            test.assertTrue(frame["nascosta"], "display none and aria-hidden")
            test.assertEqual(frame["genitore"], "body")
            test.assertIsNotNone(frame["tolta"], "the frame is removed")
            lifetime = frame["tolta"] - frame["aggiunta"]
            test.assertTrue(FRAME_LIFETIME_MS[0] <= lifetime <= FRAME_LIFETIME_MS[1], lifetime)


class NotificationReplacementTest(unittest.TestCase):
    # name of the page's case -> what the notification holds, the title and body sent
    # (cut to 120 and 300 code points), and what the notification service shows.
    CASES = {
        "senza-titolo": ("undefined", ""),
        "testo-zero": ("Zero", ""),
        "testo-vuoto": ("Vuoto", ""),
        "senza-opzioni": ("Senza opzioni", ""),
        "titolo-lungo": ("T" + ("0123456789" * 13)[1:], ""),
        "testo-lungo": ("Testo lungo", "abcdefghij" * 31),
        "titolo-astrale": ("a" * 119 + "\U0001F600" + "b" * 10, "x"),
        "testo-astrale": ("Astrale", "b" * 299 + "\U0001D11E" + "c" * 10),
        "caratteri": ("Prezzi & sconti = 10% + IVA", "a=1&b=2 + c d?e#f"),
        "surrogati-soli": ("a\ud800b", "\udc00x\ud83d"),
    }
    # What is sent where it differs from the cut texts: a lone surrogate goes as U+FFFD.
    SENT_AS = {"surrogati-soli": ("a\ufffdb", "\ufffdx\ufffd")}

    def test_notifications_go_to_the_shell_cut_and_encoded(self):
        with SwitchableSession(launch=False) as s:
            s.grant_notifications()
            s.land_on("/prove/notifiche.html")
            s.start_shell()
            result = s.page_result("notifiche", timeout=45)

            with self.subTest("the constructor is replaced"):
                self.assertFalse(result["nativa"])
                self.assertEqual(result["permesso"], "granted")

            with self.subTest("called without new"):
                self.assertEqual(result["senzaNew"], {
                    "lanciato": True, "tipo": "TypeError",
                    "messaggio": "Failed to construct 'Notification'", "richieste": 0})

            sent = []
            for case in result["casi"]:
                name = case["nome"]
                title, body = self.CASES[name]
                with self.subTest(case=name):
                    self.assertNotIn("errore", case)
                    self.assertEqual((case["titolo"], case["testo"]), (title, body))
                    self.assertEqual(case["gestori"], [None] * 4)
                    self.assertEqual(case["metodi"], ["function"] * 3)
                    self.assertEqual(len(case["richieste"]), 1)
                    found = NOTIFY_REQUEST.match(case["richieste"][0])
                    self.assertIsNotNone(found, case["richieste"][0])
                    sent_title, sent_body = self.SENT_AS.get(name, (title[:120], body[:300]))
                    self.assertEqual(found.group(1), encode_uri_component(sent_title))
                    self.assertEqual(found.group(2), encode_uri_component(sent_body))
                    sent.append((sent_title, sent_body))
            self.assertEqual(len(sent), len(self.CASES))

            with self.subTest("the shell decodes what was sent, unchanged"):
                notes = s.wait_for_notifications(len(sent), timeout=15)
                self.assertEqual([(n["summary"], n["body"]) for n in notes], sent)

            with self.subTest("every frame is hidden and removed after 2000 ms"):
                assert_frames_hidden_and_removed(self, result["cornici"], len(sent))

            with self.subTest("no bridge request reaches the server"):
                self.assertEqual(s.bridge_requests_seen_by_server(), [])


class PermissionTest(unittest.TestCase):
    def test_permission_word_and_waiting_requests(self):
        with SwitchableSession(launch=False) as s:
            s.grant_notifications()
            s.land_on("/prove/permesso.html?caso=pagina")
            s.start_shell()
            result = s.page_result("permesso-pagina", timeout=45)

            with self.subTest("the shell's function is fixed on the global object"):
                self.assertEqual(result["globale"], {
                    "tipo": "function",
                    "descrittore": {"writable": False, "enumerable": False, "configurable": False},
                    "assegnata": "TypeError", "impostata": False, "cancellata": False,
                    "ridefinita": False, "elencata": False, "stessa": True})

            with self.subTest("only the three words, exactly, change the permission"):
                seen = [(step["parola"], step["permesso"]) for step in result["parole"]]
                self.assertEqual(seen, [
                    ("iniziale", "granted"), ("GRANTED", "granted"), ("granted ", "granted"),
                    ("Denied", "granted"), ("1", "granted"), ("null", "granted"),
                    ("undefined", "granted"), ("granted", "granted"), ("denied", "denied"),
                    ("default", "default"), ("granted", "granted")])

            with self.subTest("granted: answered at once, without a request"):
                self.assertEqual(result["subito"],
                                 {"richiamata": ["granted"], "risolta": "granted", "richieste": 0})

            with self.subTest("two waiting requests, a pushed default, then the shell's word"):
                waiting = result["attese"]
                self.assertEqual(waiting["dopoDefault"], ["in attesa", "in attesa"])
                self.assertEqual(len(waiting["richieste"]), 2)
                for address in waiting["richieste"]:
                    self.assertRegex(address, PERMISSION_REQUEST)
                self.assertEqual(waiting["risolte"], ["granted", "granted"])
                self.assertEqual(waiting["diario"], [
                    "richiamata-1:granted", "richiamata-2:granted",
                    "promessa-1:granted", "promessa-2:granted"])
                self.assertEqual(waiting["permesso"], "granted")

            with self.subTest("a callback that throws holds up no request"):
                thrown = result["lancia"]
                self.assertEqual(thrown["risolte"], ["granted", "granted"])
                self.assertEqual(thrown["diario"], [
                    "richiamata-1:lancia", "richiamata-2:granted",
                    "promessa-1:granted", "promessa-2:granted"])
                self.assertEqual(len(thrown["erroriNonGestiti"]), 1, "reported as uncaught")

            with self.subTest("no bridge request reaches the server"):
                self.assertEqual(s.bridge_requests_seen_by_server(), [])

    def test_requests_wait_for_the_users_answer(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/prove/permesso.html?caso=guscio")
            before = s.page_result("permesso-guscio-prima", timeout=30)

            with self.subTest("the default pushed after the load leaves both waiting"):
                self.assertEqual(before["stato"], ["in attesa", "in attesa"])
                self.assertEqual(before["permesso"], "default")
                self.assertEqual(before["diario"], [])
                self.assertEqual(len(before["richieste"]), 2)

            # The shell asks the user once; closing its dialog without an answer refuses.
            dialog = wait_until(lambda: [w for w in s.windows() if w.xid != main.xid], 15,
                                "the permission dialog")[0]
            s.key(dialog.xid, "Escape")
            after = s.page_result("permesso-guscio-dopo", timeout=15)
            with self.subTest("the user's answer settles both, in call order"):
                self.assertEqual(after["diario"], [
                    "richiamata-1:denied", "richiamata-2:denied",
                    "promessa-1:denied", "promessa-2:denied"])
                self.assertEqual(after["permesso"], "denied")


class PrintReplacementTest(unittest.TestCase):
    def test_print_returns_at_once_and_asks_the_shell_each_time(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/prove/stampa.html")
            result = s.page_result("stampa", timeout=30)

            self.assertFalse(result["nativa"])
            self.assertEqual(result["risultati"], ["undefined", "undefined"])
            for duration in result["durate"]:
                self.assertLess(duration, 100, "print() does not wait for the print panel")
            for frame in result["cornici"]:
                self.assertRegex(frame["src"], PRINT_REQUEST)
            assert_frames_hidden_and_removed(self, result["cornici"], 2)

            with self.subTest("the shell prints once and refuses the second request"):
                s.wait_for_stderr(r"^\[guscio\] stampa ignorata: troppo ravvicinata$")
                panel = wait_until(lambda: [w for w in s.windows() if w.xid != main.xid], 15,
                                   "the print panel")
                self.assertEqual(len(panel), 1)
                s.key(panel[0].xid, "Escape")
            self.assertEqual(s.bridge_requests_seen_by_server(), [])


class ScriptsStayInTheirDocumentTest(unittest.TestCase):
    def test_a_frame_keeps_the_web_views_own_functions(self):
        with SwitchableSession(launch=False) as s:
            s.land_on("/prove/cornice.html")
            s.start_shell()
            result = s.page_result("cornice", timeout=30)

            with self.subTest("the suite page itself has the scripts"):
                top = result["principale"]
                self.assertEqual((top["notificaNativa"], top["stampaNativa"], top["ponte"]),
                                 (False, False, "function"))
                self.assertEqual(top["suite"], "undefined", "no start-page global on the suite")

            with self.subTest("a frame of the same origin has none of them"):
                inner = result["dentro"]
                self.assertFalse(inner["principale"])
                self.assertEqual((inner["notificaNativa"], inner["stampaNativa"], inner["ponte"]),
                                 (True, True, "undefined"))
                self.assertFalse(inner["avviso"], "an offline event shows no notice in a frame")


@unittest.skipUnless(os.geteuid() == 0, "a real offline needs a network namespace (root)")
class BaseElsewhereTest(unittest.TestCase):
    """A suite page whose <base> points at another origin: the scripts' requests still go
    to the page's own origin."""

    def test_bridge_and_probe_stay_on_the_pages_origin(self):
        with SwitchableSession(launch=False, netns=True) as s:
            s.grant_notifications()
            s.land_on("/prove/base-altrove.html")
            s.start_shell()
            ready = s.page_result("base-altrove-pronta", timeout=45)
            self.assertEqual(ready, {"errore": None, "base": "http://altrove.invalid/cartella/"})

            with self.subTest("the notification reaches the notification service"):
                notes = s.wait_for_notifications(1, timeout=15)
                self.assertEqual([(n["summary"], n["body"]) for n in notes],
                                 [("Base altrove", "arriva al guscio")])

            # Offline: the overlay comes, the page presses its button, the probe answers.
            s.set_root("normale")
            mark = len(s.server_log())
            s.set_online(False)
            s.wait_for_report("base-altrove-comparso", timeout=20)
            s.wait_for_report("base-altrove-tolto", timeout=15)
            with self.subTest("the probe went to the suite"):
                probes = [e for e in s.server_log()[mark:]
                          if e["method"] == "HEAD" and e["path"] == "/"]
                self.assertEqual(len(probes), 1, probes)
                self.assertEqual(probes[0]["headers"].get("host"), "127.0.0.1:%d" % s.port)

            with self.subTest("nothing went to the system opener or to the server's bridge"):
                self.assertEqual(s.opener_calls(), [])
                self.assertEqual(s.bridge_requests_seen_by_server(), [])
                self.assertEqual([l for l in s.guscio_lines() if "esterna" in l], [])


@unittest.skipUnless(os.geteuid() == 0, "a real offline needs a network namespace (root)")
class ConnectionOverlayTest(unittest.TestCase):
    """The computer goes offline for real: the session's network namespace loses its
    default route, and WebKit tells the page after 3 to 4 s."""

    OFFLINE_TITLE = "Sei senza connessione"
    OFFLINE_TEXT = ("Controlla il Wi-Fi o il cavo di rete. Quello che hai scritto in questa "
                    "pagina resta qui.")
    SERVER_TITLE = "Il server non risponde"
    SERVER_TEXT = ("La connessione c\u2019è, ma Quadrivia Suite non risponde in questo momento. "
                   "Quello che hai scritto resta qui.")
    PROBING = "Provo a ricollegarmi\u2026"

    def diary(self, s):
        # Every entry posts the whole diary, and two posts can reach the threaded server in
        # either order; entries are only ever added, so the longest diary is the newest.
        diaries = [r["dati"]["diario"] for r in s.reports("rete")]
        return max(diaries, key=len, default=[])

    def wait_for_entry(self, s, start, test, timeout, message):
        """The first diary entry from index start on for which test holds."""
        def found():
            for index, entry in enumerate(self.diary(s)[start:], start):
                if test(entry):
                    return index, entry
            return None
        return wait_until(found, timeout, message, interval=0.3)

    def texts_from(self, s, start, until):
        """The status lines shown from diary index start on, before index until."""
        return [e["stato"] for e in self.diary(s)[start:until] if e["evento"] == "testi"]

    def test_overlay_follows_the_network_and_the_probe(self):
        with SwitchableSession(launch=False, netns=True) as s:
            s.land_on("/prove/rete.html")
            s.start_shell()
            self.wait_for_entry(s, 0, lambda e: e["evento"] == "pronta", 30, "the page loads")
            s.set_root("404")

            # Offline: the notice, counted down from 15, then a probe that any answer ends.
            s.set_online(False)
            shown_at, shown = self.wait_for_entry(
                s, 0, lambda e: e["evento"] == "comparso", 15, "the notice comes")
            _, texts = self.wait_for_entry(s, shown_at, lambda e: e["evento"] == "testi", 5,
                                           "its texts")
            with self.subTest("offline texts and structure"):
                self.assertEqual((texts["titolo"], texts["spiegazione"], texts["stato"]),
                                 (self.OFFLINE_TITLE, self.OFFLINE_TEXT, "Nuovo tentativo fra 15 s"))
                self.check_structure(shown["struttura"])
            gone_at, gone = self.wait_for_entry(s, shown_at, lambda e: e["evento"] == "tolto",
                                                25, "a probe answered 404 removes the notice")
            with self.subTest("the count goes 15 to 1, one step a second, then the probe"):
                lines = self.texts_from(s, shown_at, gone_at)
                self.assertEqual(lines, ["Nuovo tentativo fra %d s" % n for n in range(15, 0, -1)]
                                 + [self.PROBING])
                self.assertTrue(14000 <= gone["t"] - shown["t"] <= 17000, gone["t"] - shown["t"])
                probes = [e for e in s.root_requests() if e["method"] == "HEAD"]
                self.assertEqual(len(probes), 1)

            # Back online without a notice: nothing happens.
            mark = len(s.server_log())
            s.set_online(True)
            online_at, _ = self.wait_for_entry(s, gone_at, lambda e: e["evento"] == "online", 15,
                                               "the page sees online")
            time.sleep(2)
            with self.subTest("online without a notice does nothing"):
                self.assertEqual(s.root_requests(after=mark), [])
                self.assertEqual([e["evento"] for e in self.diary(s)[online_at + 1:]], [])

            # A failed probe refreshes the notice: the offline texts while offline, the
            # server texts once online again.
            s.set_root("chiudi")
            s.set_online(False)
            shown_at, _ = self.wait_for_entry(s, online_at, lambda e: e["evento"] == "comparso",
                                              15, "the notice comes again")
            s.command("riprova")
            failed_at, failed = self.wait_for_entry(
                s, shown_at, lambda e: e["evento"] == "testi" and e["stato"] == self.PROBING,
                5, "the button starts a probe")
            refreshed_at, refreshed = self.wait_for_entry(
                s, failed_at, lambda e: e["evento"] == "testi" and countdown_seconds(e["stato"]) == 15,
                5, "the failed probe restarts the count")
            with self.subTest("a failed probe while offline"):
                self.assertEqual(refreshed["titolo"], self.OFFLINE_TITLE)
            s.set_online(True)
            _, server = self.wait_for_entry(
                s, refreshed_at, lambda e: e["evento"] == "testi" and e["titolo"] == self.SERVER_TITLE,
                20, "online: a probe, which fails, and the server texts")
            with self.subTest("a failed probe while online"):
                self.assertEqual((server["spiegazione"], server["stato"]),
                                 (self.SERVER_TEXT, "Nuovo tentativo fra 15 s"))

            # A probe that hangs: the count goes on over it, and the abort at 8 s fails it.
            s.set_root("muto")
            mark_at = len(self.diary(s))
            s.command("riprova")
            probe_at, probe = self.wait_for_entry(
                s, mark_at, lambda e: e["evento"] == "testi" and e["stato"] == self.PROBING,
                5, "the button starts a probe")
            _, ticked = self.wait_for_entry(s, probe_at + 1, lambda e: e["evento"] == "testi", 3,
                                            "the next tick")
            restart_at, restart = self.wait_for_entry(
                s, probe_at, lambda e: e["evento"] == "testi" and countdown_seconds(e["stato"]) == 15,
                12, "the probe is aborted")
            with self.subTest("a probe started during the count"):
                self.assertIsNotNone(countdown_seconds(ticked["stato"]), ticked["stato"])
                self.assertTrue(7500 <= restart["t"] - probe["t"] <= 9500, restart["t"] - probe["t"])
                self.assertEqual([e["evento"] for e in self.diary(s)[probe_at:restart_at]
                                  if e["evento"] == "tolto"], [])

            # An error status is an answer too.
            s.set_root("500")
            s.command("riprova")
            self.wait_for_entry(s, restart_at, lambda e: e["evento"] == "tolto", 10,
                                "a probe answered 500 removes the notice")
            with self.subTest("the page under the notice kept its state"):
                self.assertEqual([e["evento"] for e in self.diary(s)].count("pronta"), 1)

    def check_structure(self, structure):
        self.assertEqual((structure["tag"], structure["attributo"], structure["genitore"]),
                         ("DIV", "connessione", "body"))
        self.assertIsNone(structure["radiceAperta"], "the shadow root is closed")
        self.assertEqual(structure["radice"], "closed")
        self.assertEqual(structure["figliRadice"], 1)
        self.assertEqual(structure["host"], {"position": "fixed", "top": "0px", "right": "0px",
                                             "bottom": "0px", "left": "0px",
                                             "z-index": "2147483647"})
        backdrop = structure["fondo"]
        self.assertEqual((backdrop["position"], backdrop["display"], backdrop["align-items"],
                          backdrop["justify-content"]), ("fixed", "flex", "center", "center"))
        self.assertEqual(backdrop["background-color"], "rgba(10, 10, 15, 0.82)")
        self.assertEqual(backdrop["color"], "rgb(245, 245, 248)")
        self.assertEqual((backdrop["font-size"], backdrop["line-height"]), ("15px", "22.5px"))
        self.assertIn("Segoe UI", backdrop["font-family"])
        dialog = structure["dialogo"]
        self.assertEqual((dialog["role"], dialog["ariaLive"]), ("alertdialog", "assertive"))
        self.assertEqual(dialog["stile"], {
            "max-width": "416px", "padding-top": "28px", "border-top-left-radius": "14px",
            "background-color": "rgb(19, 19, 25)", "border-top-color": "rgb(42, 42, 53)",
            "border-top-width": "1px", "text-align": "center"})
        self.assertEqual([(c["tag"], c["id"], c["type"], c["markup"]) for c in structure["figli"]],
                         [("H1", "t", None, 0), ("P", "s", None, 0), ("P", "d", None, 0),
                          ("BUTTON", "b", "button", 0)])
        self.assertEqual(structure["titolo"], {"margin-bottom": "8px", "font-size": "20px",
                                               "font-weight": "600"})
        self.assertEqual(structure["spiegazione"], {"color": "rgb(180, 180, 196)",
                                                    "margin-bottom": "16px"})
        self.assertEqual(structure["stato"], {"color": "rgb(151, 151, 171)", "font-size": "13px"})
        self.assertEqual(structure["bottone"]["testo"], "Riprova")
        self.assertEqual(structure["bottone"]["stile"], {
            "background-color": "rgb(124, 58, 237)", "color": "rgb(255, 255, 255)",
            "font-weight": "600", "border-top-left-radius": "9px", "padding-left": "18px",
            "cursor": "pointer"})


if __name__ == "__main__":
    unittest.main()
