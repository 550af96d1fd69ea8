"""The shell's side of the page bridge and its navigation policy, proven in the real shell
against the demo suite: the pages under demo/site/ponte/ send bridge requests written by
hand, follow outside and forbidden addresses and download files; the tests read the
notification service, the opener's recorder, the Downloads folder, the suite's request log
and the shell's standard error."""

import signal
import time
import unittest
import urllib.parse

from harness import private_bus, stop_group, wait_until
from switchable_session import SwitchableSession

BRIDGE_PREFIX = "/.quadrivia-guscio/"

# Every session runs in a network namespace of its own, so this file can run beside others.
NETWORK_NAMESPACE = True


# The C library keeps the signals below SIGRTMIN for itself: posix_spawn's child ignores
# them until its exec, and every program installs its own handlers for them anew.
C_LIBRARY_SIGNALS = sum(1 << (n - 1) for n in range(32, signal.SIGRTMIN))


def bridge_requests(session):
    return [e["path"] for e in session.server_log() if e["path"].startswith(BRIDGE_PREFIX)]


def use_recorder(session, *options):
    """Puts a notification recorder with these options in place of the session's own;
    before the shell starts."""
    stop_group(session._processes.pop("recorder"))
    session._processes["recorder"] = private_bus.start_notification_recorder(
        session.bus, str(session.notification_log), options=options)


def thread_count(pid):
    with open("/proc/%d/status" % pid, encoding="ascii") as status:
        for line in status:
            if line.startswith("Threads:"):
                return int(line.split()[1])
    raise AssertionError("no thread count for %d" % pid)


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
                # The opener's floor is 1.5 s between starts; the uptime moves in 10 ms steps.
                self.assertGreaterEqual(calls[1]["uptime"] - calls[0]["uptime"], 1.49)

            with self.subTest("the opener starts clean of the shell's process state"):
                for call in calls:
                    self.assertEqual(int(call["sig_ign"], 16) & ~C_LIBRARY_SIGNALS, 0, call)
                    self.assertEqual(int(call["sig_blk"], 16), 0, call)
                    self.assertEqual(call["fds"], [0, 1, 2], call)

            with self.subTest("a second outside address too soon is refused"):
                s.wait_for_stderr(r"^\[guscio\] apertura esterna ignorata: troppo ravvicinata$")

            with self.subTest("forbidden addresses are refused by scheme alone"):
                for scheme in ("data", "about"):
                    s.wait_for_stderr(r"^\[guscio\] navigazione bloccata: %s$" % scheme)
                refused = [line for line in s.stderr_lines() if "navigazione bloccata" in line]
                # The data: frame, the about: frame and the data: download link.
                self.assertEqual(sorted(refused), ["[guscio] navigazione bloccata: about"] +
                                 ["[guscio] navigazione bloccata: data"] * 2, refused)

            with self.subTest("the data: download link never became a download"):
                self.assertEqual([l for l in s.guscio_lines() if "scaricamento" in l], [])
                self.assertEqual(list(s.downloads.iterdir()), [])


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


class DownloadsFolderTest(unittest.TestCase):
    def test_a_download_that_got_no_file_frees_its_name(self):
        with SwitchableSession(launch=False, netns=True) as s:
            # A service that reads markup, as the usual desktops' do.
            use_recorder(s, "--capabilities", "body,body-markup")
            s.grant_notifications()
            # The Downloads path is taken by a plain file: no destination can be made there.
            s.downloads.rmdir()
            s.downloads.write_text("non una cartella\n", encoding="utf-8")
            name = "conti & note.txt"
            main = s.start_on("/ponte/scarica.html?nome=" + urllib.parse.quote(name))
            s.wait_for_stderr(r"^\[guscio\] scaricamento non riuscito$", timeout=45)
            failed = s.wait_for_notifications(1, timeout=15)[0]
            self.assertEqual((failed["summary"], failed["body"]),
                             ("Scaricamento non riuscito",
                              "Il file non è arrivato. Riprova dalla suite."))

            # Once it is a folder, the same download takes its plain name.
            s.downloads.unlink()
            s.downloads.mkdir()
            time.sleep(1.2)  # past the notification limiter's second
            s.key(main.xid, "ctrl+r")
            wait_until(lambda: [p.name for p in s.downloads.iterdir()] == [name], 45,
                       "the download lands under its plain name")
            done = s.wait_for_notifications(2, timeout=15)[1]
            with self.subTest("the server's file name reaches a markup service escaped"):
                self.assertEqual((done["summary"], done["body"]),
                                 ("Scaricamento completato",
                                  "«conti &amp; note.txt» è nella cartella Download."))

    def test_without_xdg_user_folders_downloads_go_to_home_downloads(self):
        with SwitchableSession(launch=False, netns=True) as s:
            s.grant_notifications()
            (s.config_home / "user-dirs.dirs").unlink()
            s.downloads.rmdir()
            s.start_on("/ponte/scarica.html?nome=senza-xdg.txt")
            wait_until(lambda: (s.downloads / "senza-xdg.txt").is_file(), 45,
                       "the download lands in a Downloads folder made for it")
            self.assertEqual([l for l in s.guscio_lines() if "scaricamento" in l], [])

    def test_a_missing_named_folder_is_made_with_its_parents(self):
        with SwitchableSession(launch=False, netns=True) as s:
            s.grant_notifications()
            (s.config_home / "user-dirs.dirs").write_text(
                'XDG_DOWNLOAD_DIR="$HOME/Scaricati/dalla suite"\n', encoding="utf-8")
            s.downloads.rmdir()
            s.start_on("/ponte/scarica.html?nome=nuova.txt")
            folder = s.home / "Scaricati" / "dalla suite"
            wait_until(lambda: (folder / "nuova.txt").is_file(), 45,
                       "the download lands in the named folder, made for it")
            self.assertFalse(s.downloads.exists())
            self.assertEqual([l for l in s.guscio_lines() if "scaricamento" in l], [])


class StuckNotificationServiceTest(unittest.TestCase):
    """A notification service that takes the name and never answers: posts fail after a
    few seconds, one at a time, and what comes meanwhile is dropped."""

    FAILURE = "[guscio] non riesco a mostrare la notifica: "

    def test_threads_stay_bounded_and_the_shell_answers(self):
        with SwitchableSession(launch=False, netns=True) as s:
            use_recorder(s, "--never-reply")
            s.grant_notifications()
            main = s.start_on("/ponte/ogni-secondo.html?volte=60")
            s.wait_for_stderr(r"^\[guscio\] non riesco a mostrare la notifica: ", timeout=60)

            counts = []
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                counts.append(thread_count(s.pid))
                time.sleep(2)
            self.assertEqual(s.page_result("ponte-ogni-secondo", timeout=30), {"notifiche": 60})
            with self.subTest("the thread count stays where it was"):
                self.assertLessEqual(max(counts) - counts[0], 4, counts)

            with self.subTest("each notification fails with its line, none waits in a queue"):
                time.sleep(7)  # the last post's wait runs out
                failures = [l for l in s.guscio_lines() if l.startswith(self.FAILURE)]
                timed_out = [l for l in failures if "Timeout" in l]
                dropped = [l for l in failures if "previous notification" in l]
                too_soon = s.guscio_lines().count("[guscio] notifica ignorata: troppo ravvicinata")
                self.assertEqual(len(failures) + too_soon, 60, failures)
                self.assertGreaterEqual(len(timed_out), 8, failures)
                self.assertGreaterEqual(len(dropped), 30, failures)

            with self.subTest("the shell stays responsive"):
                s.key(main.xid, "ctrl+n")
                s.wait_for_windows(2, timeout=15)


if __name__ == "__main__":
    unittest.main()
