"""Windows of the real shell against the demo suite: the main window and its placement file,
windows that pages open, and the end of the run. The pages under demo/site/finestre/ report
their measures and what the shell put into them."""

import os
import random
import re
import shutil
import signal
import threading
import time
import unittest

from harness import HarnessError, read_only_mount, wait_until
from switchable_session import SwitchableSession
from window_pages import loaded_reports, opening_page, wait_for_page_report

SCREEN_WIDTH, SCREEN_HEIGHT = 1920, 1080
PLACEMENT_LINE = re.compile(r"^(-?\d+) (-?\d+) (\d+) (\d+) ([01])\n$")
PLACEMENT_UNSAVED = "[guscio] non riesco a ricordare la posizione della finestra: "
# How long the tracer holds each call that names the placement file.
SAVE_HOLD_S = 2.0

# Every session runs in a network namespace of its own (as root), beside other tests.
NETWORK_NAMESPACE = True


def kill_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def place_for_round(session, xid, round_number):
    """Moves and resizes the window so that each round has a placement of its own to save."""
    width = 950 + 10 * round_number
    session.move_resize(xid, 60 + round_number, 80, width, 700)
    wait_until(lambda: session.geometry(xid).width == width, 10, "the window takes its size")


def assert_placement_readable(test, session, before):
    """The file holds the line it held before, or a whole new one."""
    line = session.placement_file.read_text(encoding="utf-8")
    found = PLACEMENT_LINE.match(line)
    test.assertIsNotNone(found, f"unreadable placement file: {line!r} (before: {before!r})")
    test.assertGreaterEqual(int(found.group(3)), 900)


def held_file_calls_wrapper(session, path, seconds):
    """A program that runs the shell under strace, holding every call that opens or truncates
    path itself, at the call's end, for the given time: a writer that truncates the file in
    place is caught with the file empty."""
    wrapper = session.root / "shell-held-in-save.sh"
    hold = int(seconds * 1_000_000)
    wrapper.write_text(
        "#!/bin/sh\n"
        f"exec strace -f -qq -o /dev/null -P '{path}' "
        "-e trace=open,openat,creat,truncate "
        f"-e inject=open,openat,creat,truncate:delay_exit={hold} "
        f"'{session.shell_path}' \"$@\"\n", encoding="utf-8")
    wrapper.chmod(0o755)
    return wrapper


class MainWindowTest(unittest.TestCase):
    def test_opens_on_the_start_page_centred_and_hands_over(self):
        with SwitchableSession() as s:
            main = s.main_window()
            self.assertEqual(main.name, "Quadrivia Suite")
            home = s.wait_for_report("caricata", timeout=30)
            with self.subTest("the start page handed over to the suite"):
                self.assertEqual(home["pagina"], "home")
                self.assertEqual(home["url"], s.suite_url + "/")
                self.assertEqual(home["quadriviaSuite"], "undefined")
                self.assertEqual(home["ponte"], "function")
            with self.subTest("default size, centred"):
                self.assertEqual((home["innerWidth"], home["innerHeight"]), (1280, 800))
                geometry = s.geometry(main.xid)
                left, right, top, bottom = s.window(main.xid).frame_extents
                outer_width = geometry.width + left + right
                outer_height = geometry.height + top + bottom
                self.assertAlmostEqual(geometry.x, (SCREEN_WIDTH - outer_width) / 2, delta=40)
                self.assertAlmostEqual(geometry.y, (SCREEN_HEIGHT - outer_height) / 2, delta=40)
            self.assertFalse(s.placement_file.exists(), "nothing is written before a close")


class PlacementTest(unittest.TestCase):
    def test_close_saves_the_placement_and_the_next_start_restores_it(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/finestre/misure.html")
            s.wait_for_report("caricata", timeout=30)
            s.move_resize(main.xid, 200, 150, 1000, 700)
            frame = wait_until(lambda: (lambda g: g if g.width == 1000 else None)(
                s.geometry(main.xid)), 10, "the window takes its new size")
            # The web view's size, below the menu bar, is the content size that is saved.
            page = wait_for_page_report(s, "misure", innerWidth=1000)["dati"]
            s.close(main.xid)
            self.assertEqual(s.wait_exit(), 0)
            line = s.placement_file.read_text(encoding="utf-8")
            found = PLACEMENT_LINE.match(line)
            self.assertIsNotNone(found, line)
            saved = tuple(int(v) for v in found.groups())
            self.assertEqual(saved, (frame.x, frame.y, page["innerWidth"], page["innerHeight"], 0))

            s.clear_reports()
            s.start_shell()
            again = s.main_window()
            restored = wait_until(lambda: (lambda g: g if g.width == 1000 else None)(
                s.geometry(again.xid)), 15, "the window reopens at its saved size")
            self.assertEqual((restored.x, restored.y), (frame.x, frame.y))
            reopened = wait_for_page_report(s, "caricata", timeout=30)["dati"]
            self.assertEqual((reopened["innerWidth"], reopened["innerHeight"]), saved[2:4])

    def test_a_read_only_data_home_names_its_own_error_and_the_run_ends_well(self):
        with SwitchableSession(launch=False) as s, read_only_mount(s.data_home):
            main = s.start_on("/finestre/misure.html")
            s.wait_for_report("caricata", timeout=30)
            s.close(main.xid)
            self.assertEqual(s.wait_exit(), 0)
            # The data folder could not be made: that is the reason, not the file's absence.
            self.assertIn(PLACEMENT_UNSAVED + "Read-only file system", s.guscio_lines())

    def test_a_placement_on_a_missing_monitor_falls_back_to_the_default(self):
        with SwitchableSession(launch=False) as s:
            s.data_dir.mkdir(parents=True, exist_ok=True)
            s.placement_file.write_text("2500 100 1000 700 1\n", encoding="utf-8")
            s.start_shell()
            main = s.main_window()
            home = s.wait_for_report("caricata", timeout=30)
            self.assertEqual((home["innerWidth"], home["innerHeight"]), (1280, 800))
            self.assertFalse(s.window(main.xid).maximized)
            geometry = s.geometry(main.xid)
            self.assertLess(geometry.x, SCREEN_WIDTH / 2)
            self.assertEqual(s.placement_file.read_text(encoding="utf-8"), "2500 100 1000 700 1\n")

    def test_a_maximized_window_keeps_its_placement_and_reopens_maximized(self):
        with SwitchableSession(launch=False) as s:
            s.data_dir.mkdir(parents=True, exist_ok=True)
            s.placement_file.write_text("200 150 1000 700 0\n", encoding="utf-8")
            s.start_shell()
            main = s.main_window()
            s.wait_for_report("caricata", timeout=30)
            s.maximize(main.xid)
            wait_until(lambda: s.window(main.xid).maximized, 10, "maximized")
            s.close(main.xid)
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.placement_file.read_text(encoding="utf-8"), "200 150 1000 700 1\n")

            s.start_shell()
            again = s.main_window()
            wait_until(lambda: s.window(again.xid).maximized, 15, "the window reopens maximized")

    def test_extra_windows_never_write_and_the_last_close_ends_the_run(self):
        with SwitchableSession() as s:
            main = s.main_window()
            s.wait_for_report("caricata", timeout=30)
            s.key(main.xid, "ctrl+n")
            _, extra = s.wait_for_windows(2)
            s.close(extra.xid)
            s.wait_for_windows(1)
            self.assertFalse(s.placement_file.exists())

            s.key(main.xid, "ctrl+n")
            _, extra = s.wait_for_windows(2)
            s.close(main.xid)
            wait_until(s.placement_file.exists, 10, "the main window's close writes the file")
            written = s.placement_file.read_text(encoding="utf-8")
            s.wait_for_windows(1)
            self.assertIsNone(s.shell.poll(), "the run goes on with the extra window")
            s.close(extra.xid)
            self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(s.placement_file.read_text(encoding="utf-8"), written)

    def test_killing_the_shell_around_its_save_never_leaves_a_broken_file(self):
        rounds = int(os.environ.get("QUADRIVIA_E2E_KILL_ROUNDS", "12"))
        rng = random.Random(20261216)
        with SwitchableSession(launch=False) as s:
            s.data_dir.mkdir(parents=True, exist_ok=True)
            s.placement_file.write_text("100 100 1000 700 0\n", encoding="utf-8")
            for round_number in range(rounds):
                with self.subTest(round=round_number):
                    before = s.placement_file.read_text(encoding="utf-8")
                    s.start_shell()
                    main = s.main_window()
                    place_for_round(s, main.xid, round_number)
                    # The kill is timed from just before the close request, so that over
                    # the rounds it lands before, during and after the save.
                    pid = s.pid
                    killer = threading.Timer(rng.uniform(0.0, 0.04), kill_group, (pid,))
                    killer.start()
                    try:
                        s.close(main.xid)
                    except HarnessError:
                        pass  # the window went with the shell
                    killer.join()
                    s.stop_shell()
                    assert_placement_readable(self, s, before)

    @unittest.skipUnless(shutil.which("strace"), "needs strace to hold the shell inside its save")
    def test_killing_the_shell_held_inside_its_save_never_leaves_a_broken_file(self):
        with SwitchableSession(launch=False) as s:
            s.data_dir.mkdir(parents=True, exist_ok=True)
            s.shell_path = str(held_file_calls_wrapper(s, s.placement_file, SAVE_HOLD_S))
            for round_number in range(3):
                with self.subTest(round=round_number):
                    before = "100 100 1000 700 0\n"
                    s.placement_file.write_text(before, encoding="utf-8")
                    s.start_shell()
                    # The shell runs under the tracer: its windows carry the shell's own pid.
                    main = s.wait_for_windows(1, timeout=30, pid=None)[0]
                    place_for_round(s, main.xid, round_number)
                    s.close(main.xid)
                    # A save that opens the file itself is held there now.
                    time.sleep(SAVE_HOLD_S / 3)
                    kill_group(s.pid)
                    s.stop_shell()
                    assert_placement_readable(self, s, before)


class PageOpenedWindowTest(unittest.TestCase):
    def test_suite_windows_get_the_requested_size_and_the_same_scripts(self):
        with SwitchableSession(launch=False) as s:
            s.land_on(opening_page(("/finestre/figlia.html", "width=1000,height=700"),
                                   ("/finestre/figlia.html?piccola=1", "width=300,height=200")))
            s.start_shell()
            s.main_window()
            windows = s.wait_for_windows(3, timeout=30)
            self.assertEqual({w.name for w in windows}, {"Quadrivia Suite"})
            openings = [r["dati"] for r in s.reports("apertura")]
            self.assertEqual([o["aperta"] for o in openings], [True, True])

            large, small = loaded_reports(s, "/finestre/figlia.html", 2)
            large, small = sorted((large, small), key=lambda r: "piccola" in r["url"])
            with self.subTest("the requested size, never below 900 x 600"):
                self.assertEqual((large["dati"]["innerWidth"], large["dati"]["innerHeight"]),
                                 (1000, 700))
                self.assertGreaterEqual(small["dati"]["innerWidth"], 900)
                self.assertGreaterEqual(small["dati"]["innerHeight"], 600)
            for report in (large, small):
                with self.subTest("the suite's scripts", url=report["url"]):
                    self.assertFalse(report["dati"]["notificaNativa"])
                    self.assertFalse(report["dati"]["stampaNativa"])
                    self.assertEqual(report["dati"]["ponte"], "function")
                    self.assertEqual(report["dati"]["suite"], "undefined")

    def test_without_a_requested_size_each_generation_keeps_its_openers_page_area(self):
        with SwitchableSession(launch=False) as s:
            # The main window opens a window that opens another, none asking for a size.
            s.land_on(opening_page(("/finestre/apri.html?apri=/finestre/figlia.html", "")))
            s.start_shell()
            s.main_window()
            s.wait_for_windows(3, timeout=40)
            opener, child = loaded_reports(s, "/finestre/apri.html", 2, timeout=30)
            grandchild = loaded_reports(s, "/finestre/figlia.html", 1, timeout=30)[0]
            page_area = lambda report: (report["dati"]["innerWidth"], report["dati"]["innerHeight"])
            self.assertEqual(page_area(opener), (1280, 800))
            self.assertTrue(child["dati"]["aperta"])
            self.assertEqual(page_area(child), page_area(opener))
            self.assertEqual(page_area(grandchild), page_area(opener))

    def test_a_window_opened_after_consent_reads_granted_from_its_first_script(self):
        with SwitchableSession(launch=False) as s:
            s.land_on("/finestre/consenso.html")
            s.start_shell()
            s.main_window()
            before = s.wait_for_report("caricata", timeout=30)["dati"]
            self.assertEqual(before["ponte"], "function")
            s.atspi_click("Permetti", role="push button", timeout=30)
            self.assertEqual(s.page_result("consenso", timeout=20)["permesso"], "granted")
            s.wait_for_windows(2, timeout=20)
            first = s.page_result("primo-permesso", timeout=20)
            self.assertEqual(first["permesso"], "granted")
            child = loaded_reports(s, "/finestre/primo-permesso.html", 1)[0]["dati"]
            with self.subTest("the suite's scripts, without the start page's address"):
                self.assertTrue(child["aperta"])
                self.assertEqual(child["ponte"], "function")
                self.assertFalse(child["notificaNativa"])
                self.assertFalse(child["stampaNativa"])
                self.assertEqual(child["suite"], "undefined")

    def test_a_page_that_closes_its_window_closes_it_and_the_run_goes_on(self):
        with SwitchableSession(launch=False) as s:
            s.land_on(opening_page(("/finestre/chiudi.html", "width=1000,height=700")))
            s.start_shell()
            main = s.main_window()
            loaded_reports(s, "/finestre/chiudi.html", 1, timeout=30)
            windows = s.wait_for_windows(1, timeout=15)
            self.assertEqual(windows[0].xid, main.xid)
            self.assertIsNone(s.shell.poll())
            self.assertEqual(s.guscio_lines(), [])
            # The main window still works: its page reloads.
            s.key(main.xid, "ctrl+r")
            loaded_reports(s, "/finestre/apri.html", 2)

    def test_other_addresses_open_no_window(self):
        with SwitchableSession(launch=False) as s:
            other_origin = f"http://localhost:{s.port}/"
            s.land_on(opening_page((other_origin, ""), ("about:blank", ""),
                                   ("quadrivia://localhost/index.html", "")))
            s.start_shell()
            s.main_window()
            s.wait_for_report("aperture-finite", timeout=40)
            openings = [r["dati"] for r in s.reports("apertura")]
            self.assertEqual([o["aperta"] for o in openings], [False, False, False])
            self.assertEqual(len(s.windows()), 1)
            self.assertEqual([c["argv"] for c in s.opener_calls()], [[other_origin]])
            self.assertEqual([l for l in s.stderr_lines() if l.startswith("[guscio]")], [])


if __name__ == "__main__":
    unittest.main()
