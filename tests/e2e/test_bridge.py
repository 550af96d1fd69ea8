"""The shell's side of the page bridge and its navigation policy, proven in the real shell
against the demo suite: the pages under demo/site/ponte/ send bridge requests written by
hand, follow outside and forbidden addresses and download files; the tests read the
notification service, the opener's recorder, the Downloads folder, the suite's request log
and the shell's standard error."""

import unittest

from harness import wait_until
from switchable_session import SwitchableSession

BRIDGE_PREFIX = "/.quadrivia-guscio/"

# Every session runs in a network namespace of its own, so this file can run beside others.
NETWORK_NAMESPACE = True


def bridge_requests(session):
    return [e["path"] for e in session.server_log() if e["path"].startswith(BRIDGE_PREFIX)]


class NotifyRequestTest(unittest.TestCase):
    def test_hand_written_requests_are_cleaned_and_never_reach_the_server(self):
        with SwitchableSession(launch=False, netns=True) as s:
            s.grant_notifications()
            s.land_on("/ponte/notifica.html")
            s.start_shell()
            result = s.page_result("ponte-notifica", timeout=45)
            self.assertNotIn("errore", result)

            notes = s.wait_for_notifications(3, timeout=15)
            self.assertEqual([(n["summary"], n["body"]) for n in notes], [
                ("Riunione alle 10", "SalaB piano 2"),
                ("Quadrivia Suite", "Secondo vuoto"),
                ("a" * 119 + "\u2026", "\ufffd%zz"),
            ])
            for note in notes:
                self.assertEqual(note["app_name"], "Quadrivia Suite")
                self.assertEqual(note["hints"].get("desktop-entry"), "it.quadrivia.suite.guscio")

            with self.subTest("only the lookalike path reaches the server"):
                self.assertEqual(bridge_requests(s), ["/.quadrivia-guscio/notifica/?titolo=Somiglia"])


class NavigationPolicyTest(unittest.TestCase):
    def test_outside_addresses_open_outside_and_forbidden_ones_are_refused(self):
        with SwitchableSession(launch=False, netns=True) as s:
            s.land_on("/ponte/navigazione.html")
            s.start_shell()
            result = s.page_result("ponte-navigazione", timeout=45)
            self.assertEqual(result, {"rimasta": True}, "the page stays where it was")

            with self.subTest("the opener gets each address alone, as the parser wrote it"):
                calls = s.wait_for_opener_calls(2)
                self.assertEqual([c["argv"] for c in calls], [
                    ["https://esterno.example.com/"],
                    ["mailto:anna@example.it?subject=Ciao%20Anna;%20%22prova%22&body=a&b"],
                ])
                self.assertGreaterEqual(calls[1]["time"] - calls[0]["time"], 1.5)

            with self.subTest("a second outside address too soon is refused"):
                s.wait_for_stderr(r"^\[guscio\] apertura esterna ignorata: troppo ravvicinata$")

            with self.subTest("forbidden addresses are refused by scheme alone"):
                for scheme in ("data", "about"):
                    s.wait_for_stderr(r"^\[guscio\] navigazione bloccata: %s$" % scheme)
                refused = [line for line in s.stderr_lines() if "navigazione bloccata" in line]
                self.assertEqual(len(refused), 2, refused)


class DownloadTest(unittest.TestCase):
    def test_downloads_land_in_downloads_under_clean_free_names(self):
        with SwitchableSession(launch=False, netns=True) as s:
            s.grant_notifications()
            s.downloads.mkdir(parents=True, exist_ok=True)
            (s.downloads / "rapporto.pdf").write_text("mio", encoding="utf-8")
            s.land_on("/ponte/scaricamenti.html")
            s.start_shell()
            result = s.page_result("ponte-scaricamenti", timeout=45)
            self.assertNotIn("errore", result)

            expected = {
                "rapporto.pdf": "mio",
                "rapporto (1).pdf": "rapporto.pdf",
                # The copy number goes, as rapporto.pdf is there; the free name gets its own.
                "rapporto (2).pdf": "rapporto (2).pdf",
                "profile": " .profile ",
                "doppio.txt": "doppio.txt",
                "doppio (1).txt": "doppio.txt",
            }
            wait_until(lambda: {p.name for p in s.downloads.iterdir()} == set(expected), 15,
                       "the downloads land")
            self.assertEqual((s.downloads / "rapporto.pdf").read_text(encoding="utf-8"), "mio",
                             "nothing is written over a file that was there")
            for name, served in expected.items():
                if name != "rapporto.pdf":
                    self.assertEqual((s.downloads / name).read_text(encoding="utf-8"),
                                     "File di prova di Quadrivia Suite: %r\n" % served, name)

            with self.subTest("each download announces itself"):
                notes = s.wait_for_notifications(4, timeout=15)
                self.assertEqual({n["summary"] for n in notes}, {"Scaricamento completato"})
                bodies = [n["body"] for n in notes]
                self.assertEqual(bodies[:3], ["«rapporto (1).pdf» è nella cartella Download.",
                                              "«rapporto (2).pdf» è nella cartella Download.",
                                              "«profile» è nella cartella Download."])
                self.assertRegex(bodies[3], r"^«doppio( \(1\))?\.txt» è nella cartella Download\.$")


if __name__ == "__main__":
    unittest.main()
