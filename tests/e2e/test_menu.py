"""The menu bar of the real shell against the demo suite: shortcuts as a user types them,
items pressed through AT-SPI, the pages' own reports of what changed, the suite's request
log, the system opener's recorder and the shell's standard error."""

import os
import re
import time
import unittest

from harness import wait_until
from switchable_session import SwitchableSession
from window_pages import loaded_reports, page_reports, wait_for_page_report

DOWNLOAD_PAGE_URL = os.environ.get("QUADRIVIA_DOWNLOAD_PAGE_URL", "https://quadrivia.example/desktop/")
APP_VERSION = "0.1.0"
# Nothing of a back step may happen later than this after the key.
BACK_SETTLED_S = 2.5

# Every session runs in a network namespace of its own (as root), beside other tests.
NETWORK_NAMESPACE = True


class ZoomTest(unittest.TestCase):
    def test_shortcuts_step_through_the_zoom_factors(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/finestre/misure.html")
            first = wait_for_page_report(s, "caricata", timeout=30)["dati"]
            self.assertEqual(first["innerWidth"], 1280)
            # The page's width in CSS pixels is the web view's 1280 divided by the factor.
            steps = [("ctrl+equal", 1.1), ("ctrl+equal", 1.25), ("ctrl+minus", 1.1),
                     ("ctrl+0", 1.0), ("ctrl+minus", 0.9), ("ctrl+minus", 0.8), ("ctrl+0", 1.0)]
            for key, factor in steps:
                with self.subTest(key=key, factor=factor):
                    seen = len(page_reports(s, "misure"))
                    s.key(main.xid, key)
                    expected = 1280 / factor
                    report = wait_until(
                        lambda: next((r for r in page_reports(s, "misure")[seen:]
                                      if abs(r["dati"]["innerWidth"] - expected) <= 1.5), None),
                        10, f"the page is {expected:.0f} CSS pixels wide")
                    self.assertAlmostEqual(report["dati"]["innerWidth"], expected, delta=1.5)


class NewWindowTest(unittest.TestCase):
    def test_ctrl_n_opens_suite_windows_at_the_base_address(self):
        with SwitchableSession() as s:
            main = s.main_window()
            s.wait_for_report("caricata", timeout=30)
            s.clear_reports()
            s.key(main.xid, "ctrl+n")
            s.wait_for_windows(2)
            s.key(main.xid, "ctrl+n")
            windows = s.wait_for_windows(3)
            self.assertEqual({w.name for w in windows}, {"Quadrivia Suite"})
            homes = wait_until(lambda: (lambda r: r if len(r) >= 2 else None)(
                s.reports("caricata")), 20, "both new windows load the suite")
            for home in homes:
                self.assertEqual(home["url"], s.suite_url + "/")
                self.assertEqual((home["innerWidth"], home["innerHeight"]), (1280, 800))
                self.assertEqual(home["quadriviaSuite"], "undefined")
                self.assertEqual(home["ponte"], "function")


class BackForwardReloadTest(unittest.TestCase):
    def test_back_goes_back_in_the_page_and_forward_returns(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/finestre/misure.html?poi=/finestre/seconda.html")
            loaded_reports(s, "/finestre/seconda.html", 1, timeout=30)
            time.sleep(0.5)
            mark = s.stderr_mark()
            s.key(main.xid, "ctrl+bracketleft")
            # The first page is shown again, freshly loaded or from the page cache.
            s.wait_for_document(re.compile(r"/finestre/misure\.html"), 10)
            time.sleep(BACK_SETTLED_S)
            self.assertEqual([l for l in s.stderr_lines()[mark:] if l.startswith("[guscio]")], [])

            s.key(main.xid, "ctrl+bracketright")
            s.wait_for_document(s.suite_url + "/finestre/seconda.html", 10)

    def test_back_falls_back_to_the_previous_page_when_the_page_gives_no_answer(self):
        with SwitchableSession(launch=False) as s:
            previous = "/finestre/seconda.html?poi=/finestre/senza-risposta.html"
            main = s.start_on(previous)
            wait_for_page_report(s, "caricata", timeout=30, page="/finestre/senza-risposta.html")
            time.sleep(0.5)
            mark = s.stderr_mark()
            seen = len(s.server_log())
            s.key(main.xid, "ctrl+bracketleft")
            line = s.wait_for_stderr(r"^\[guscio\] «Indietro»", timeout=5, after=mark)
            self.assertEqual(line.string, "[guscio] «Indietro»: la pagina non risponde "
                                          "(un documento mostrato), torno a " + s.suite_url + previous)
            s.wait_for_request(previous, after=seen)
            time.sleep(BACK_SETTLED_S)
            fallbacks = [l for l in s.stderr_lines()[mark:] if l.startswith("[guscio]")]
            self.assertEqual(len(fallbacks), 1, "one fallback at most")

    def test_reload_loads_the_page_again(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/finestre/misure.html")
            loaded_reports(s, "/finestre/misure.html", 1, timeout=30)
            seen = len(s.server_log())
            s.key(main.xid, "ctrl+r")
            s.wait_for_request("/finestre/misure.html", after=seen)
            loaded_reports(s, "/finestre/misure.html", 2)


class SettingsTest(unittest.TestCase):
    CASES = [
        ("/app/", "/app/impostazioni"),
        ("/pro/eventi/12?x=1", "/pro/impostazioni"),
        ("/finestre/misure.html", "/"),
    ]

    def test_settings_page_of_the_area_shown(self):
        for shown, target in self.CASES:
            with self.subTest(shown=shown), SwitchableSession(launch=False) as s:
                main = s.start_on(shown)
                s.wait_for_document(s.suite_url + shown, 30)
                seen = len(s.server_log())
                s.key(main.xid, "ctrl+comma")
                s.wait_for_request(target, after=seen)
                self.assertEqual([l for l in s.stderr_lines() if l.startswith("[guscio]")], [])


class DialogItemsTest(unittest.TestCase):
    def test_updates_notice_about_panel_and_help_pages(self):
        with SwitchableSession() as s:
            s.main_window()
            s.wait_for_report("caricata", timeout=30)

            with self.subTest("the updates notice"):
                s.atspi_click("Cerca aggiornamenti…", role="menu item")
                text = (f"Questa versione di Quadrivia Suite ({APP_VERSION}) non si aggiorna da "
                        f"sola: la versione nuova si scarica da {DOWNLOAD_PAGE_URL}")
                self.assertIsNotNone(s.atspi_find(text, role="label", timeout=10))
                s.atspi_click("OK", role="push button")
                wait_until(lambda: s.atspi_find(text, role="label") is None, 10, "the notice closes")

            with self.subTest("the About panel: one, in Italian, closed by its button"):
                about = "Informazioni su Quadrivia Suite"
                s.atspi_click(about, role="menu item")
                self.assertIsNotNone(s.atspi_find(APP_VERSION, role="label", timeout=10))
                self.assertIsNotNone(s.atspi_find("Ambiente app · " + s.suite_url, role="label"))
                # Titled with the item's label; GTK's own "About …" title is gone.
                self.assertIsNotNone(s.atspi_find(about, role="dialog", timeout=10))
                s.atspi_click(about, role="menu item")
                time.sleep(1.0)  # room for a second panel to appear, if one were made
                self.assertEqual(len(s.atspi_find_all(about, role="dialog")), 1)
                self.assertEqual(s.atspi_find_all("About", role="dialog", contains=True), [])
                s.atspi_click("Chiudi", role="push button")
                wait_until(lambda: s.atspi_find(about, role="dialog") is None, 10,
                           "the About panel closes")

            with self.subTest("the help pages go to the system opener"):
                s.atspi_click("Apri Quadrivia Suite nel browser", role="menu item")
                s.wait_for_opener_calls(1)
                time.sleep(1.7)  # beyond the opener's limit of one address per 1.5 s
                s.atspi_click("Pagina dell'app e novità", role="menu item")
                calls = s.wait_for_opener_calls(2)
                self.assertEqual([c["argv"] for c in calls],
                                 [[s.suite_url + "/"], [DOWNLOAD_PAGE_URL]])


if __name__ == "__main__":
    unittest.main()
