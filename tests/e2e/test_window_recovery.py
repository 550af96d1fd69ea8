"""Windows that lose their page: a web process that ends abnormally (the page is loaded once
more, a second end in a short time leaves it, whatever its address by then) and a window
whose first page never loaded (a reload loads the address it was trying to load, unless
that address became a download)."""

import os
import re
import signal
import time
import unittest
from pathlib import Path

from harness import wait_until
from switchable_session import SwitchableSession
from window_pages import loaded_reports, opening_page, page_reports, wait_for_page_report

# Every session runs in a network namespace of its own (as root), beside other tests.
NETWORK_NAMESPACE = True

RELOADED_LINE = "[guscio] il processo della pagina si \u00e8 interrotto: ricarico la pagina"
LEFT_LINE = "[guscio] il processo della pagina si \u00e8 interrotto di nuovo: non ricarico la pagina"


def descendants(pid):
    """The process ids below pid, at any depth."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        # The command name, in parentheses, may hold spaces: the fields follow the last ")".
        fields = stat.rpartition(")")[2].split()
        if fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(entry.name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def web_processes(shell_pid):
    def is_web_process(pid):
        try:
            return b"WebKitWebProcess" in Path(f"/proc/{pid}/cmdline").read_bytes()
        except OSError:
            return False
    return [pid for pid in descendants(shell_pid) if is_web_process(pid)]


def kill_web_processes(session):
    pids = wait_until(lambda: web_processes(session.pid), 10, "the shell's web process")
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return pids


class WebProcessEndTest(unittest.TestCase):
    def test_the_page_is_loaded_again_once_then_left(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/finestre/misure.html")
            loaded_reports(s, "/finestre/misure.html", 1, timeout=30)
            mark = s.stderr_mark()
            first = kill_web_processes(s)

            with self.subTest("the first end: the page comes back, with the line"):
                s.wait_for_stderr("^" + re.escape(RELOADED_LINE) + "$", timeout=10, after=mark)
                loaded_reports(s, "/finestre/misure.html", 2, timeout=30)

            mark = s.stderr_mark()
            wait_until(lambda: set(web_processes(s.pid)) - set(first), 10,
                       "a new web process for the page")
            kill_web_processes(s)
            with self.subTest("a second end soon after: the page is left, with the line"):
                s.wait_for_stderr("^" + re.escape(LEFT_LINE) + "$", timeout=10, after=mark)
                time.sleep(3)  # a reload would have loaded the page by now
                self.assertEqual(len(loaded_reports(s, "/finestre/misure.html", 2)), 2)
                self.assertEqual(len([r for r in s.reports("caricata")]), 2)
            self.assertEqual([w.xid for w in s.windows()], [main.xid])
            self.assertIsNone(s.shell.poll())

    def test_a_second_end_leaves_the_page_whatever_address_it_took_meanwhile(self):
        with SwitchableSession(launch=False) as s:
            page = "/finestre/sostituisci.html"
            main = s.start_on(page)
            loaded_reports(s, page, 1, timeout=30)
            first = kill_web_processes(s)
            s.wait_for_stderr("^" + re.escape(RELOADED_LINE) + "$", timeout=10)
            loaded_reports(s, page, 2, timeout=30)

            # The page reloaded after the first end moves on to another address of its own.
            s.command(f"sostituisci {page}?altrove=1")
            wait_for_page_report(s, "sostituita", timeout=10,
                                 indirizzo=f"{s.suite_url}{page}?altrove=1")
            mark, requests = s.stderr_mark(), len(s.server_log())
            wait_until(lambda: set(web_processes(s.pid)) - set(first), 10,
                       "a new web process for the page")
            kill_web_processes(s)
            s.wait_for_stderr("^" + re.escape(LEFT_LINE) + "$", timeout=10, after=mark)
            time.sleep(3)  # a reload would have loaded the page by now
            self.assertEqual(len(page_reports(s, "caricata", page)), 2)
            self.assertEqual([e["path"] for e in s.server_log()[requests:]
                              if e["path"].startswith(page)], [])
            self.assertEqual([w.xid for w in s.windows()], [main.xid])


class NeverLoadedPageTest(unittest.TestCase):
    def test_reload_in_a_window_whose_page_never_loaded_loads_its_address(self):
        with SwitchableSession(launch=False) as s:
            main = s.start_on("/finestre/misure.html")
            loaded_reports(s, "/finestre/misure.html", 1, timeout=30)

            s.stop_server()
            s.key(main.xid, "ctrl+r")
            time.sleep(1)
            s.key(main.xid, "ctrl+n")
            new = [w for w in s.wait_for_windows(2) if w.xid != main.xid][0]
            time.sleep(2)  # the new window's first load fails

            s.start_server()
            # The suite's "/" now leads to a page of its own, so its load is told apart
            # from anything the main window does.
            s.land_on("/finestre/seconda.html")
            s.key(new.xid, "ctrl+r")
            s.wait_for_request("/", timeout=10)
            report = loaded_reports(s, "/finestre/seconda.html", 1, timeout=20)[0]
            self.assertEqual(report["url"], s.suite_url + "/finestre/seconda.html")

    def test_reload_in_a_window_whose_page_became_a_download_downloads_nothing(self):
        with SwitchableSession(launch=False) as s:
            s.grant_notifications()  # the finished download asks no question then
            download = "/download?name=una-volta.txt"
            main = s.start_on(opening_page((download, "")))
            s.wait_for_report("aperture-finite", timeout=30)
            new = [w for w in s.wait_for_windows(2) if w.xid != main.xid][0]
            wait_until(lambda: [p.name for p in s.downloads.iterdir()] == ["una-volta.txt"], 20,
                       "the window's address lands as a download")
            mark = len(s.server_log())

            s.key(new.xid, "ctrl+r")
            time.sleep(3)  # a second download would have been asked for and landed by now
            self.assertEqual(sorted(p.name for p in s.downloads.iterdir()), ["una-volta.txt"])
            self.assertEqual([e["path"] for e in s.server_log()[mark:] if e["path"] == download],
                             [])
            self.assertEqual({w.xid for w in s.windows()}, {main.xid, new.xid})


if __name__ == "__main__":
    unittest.main()
