"""Start and end of a run: the main window, the start page handing over to the
suite, and a close request ending the process cleanly."""

import os
import unittest

from harness import PRODUCT_NAME, ShellSession, private_bus, wait_until

START_PAGE = "quadrivia://localhost/index.html"


def navigations_to(session, path):
    return [e for e in session.server_log()
            if e["path"] == path and e["headers"].get("sec-fetch-mode") == "navigate"]


class StartupTest(unittest.TestCase):
    def test_opens_the_suite_home_and_ends_on_close(self):
        with ShellSession() as s:
            main = s.main_window()
            self.assertEqual(main.name, PRODUCT_NAME)

            s.wait_for_document(s.suite_url + "/")
            home = s.wait_for_report("caricata", pagina="home")
            # The start page's address global is for the built-in pages only.
            self.assertEqual(home["quadriviaSuite"], "undefined")
            self.assertEqual(len(navigations_to(s, "/")), 1)

            # The page's own title does not replace the window's.
            self.assertEqual(s.window(main.xid).name, PRODUCT_NAME)
            self.assertEqual([w.xid for w in s.windows()], [main.xid])
            self.assertEqual(s.guscio_lines(), [])

            s.close(main.xid)
            self.assertEqual(s.wait_exit(), 0)

    def test_start_page_waits_for_a_late_server(self):
        with ShellSession(server=False) as s:
            main = s.main_window()
            s.wait_for_document(START_PAGE)
            self.assertIsNotNone(s.atspi_find("Il server non risponde", contains=True, timeout=20))
            self.assertEqual(s.window(main.xid).name, PRODUCT_NAME)

            s.start_server()
            s.atspi_click("Riprova", role="push button")
            s.wait_for_document(s.suite_url + "/")
            s.wait_for_report("caricata", pagina="home")
            self.assertEqual(len(wait_until(lambda: navigations_to(s, "/"), 5, "GET /")), 1)

            s.close(main.xid)
            self.assertEqual(s.wait_exit(), 0)


def web_processes(group):
    """The web processes among the live members of the shell's process group."""
    return [pid for pid in private_bus._live_members(group)
            if comm_of(f"/proc/{pid}").startswith("WebKitWebProces")]


def comm_of(path):
    """The command name of a process or thread (/proc/PID or /proc/PID/task/TID); "" if gone."""
    try:
        with open(f"{path}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as env:
        pairs = (item.decode(errors="replace").partition("=") for item in env.read().split(b"\0") if item)
        return {key: value for key, _, value in pairs}


def thread_names(pid):
    return {comm_of(f"/proc/{pid}/task/{task}") for task in os.listdir(f"/proc/{pid}/task")} - {""}


class PaintingTest(unittest.TestCase):
    # With a software GL driver, WebKit's GPU painting compiles its shaders on the CPU and
    # holds back a page committed meanwhile: the shell's web processes paint on the CPU
    # there, unless the user has set the engine's switch.
    def test_web_processes_paint_on_the_cpu_with_software_gl_unless_the_user_chose(self):
        # GPU painting still hands small tiles to CPU workers; CPU painting never uses the GPU's.
        cases = [
            ("software GL", {"LIBGL_ALWAYS_SOFTWARE": "1"}, "1", "SkiaCPUWorker", "SkiaGPUWorker"),
            ("the user's own choice", {"LIBGL_ALWAYS_SOFTWARE": "1",
                                       "WEBKIT_SKIA_ENABLE_CPU_RENDERING": "0"},
             "0", "SkiaGPUWorker", None),
        ]
        for what, env, switch, painter, absent in cases:
            with self.subTest(what), ShellSession(shell_env=env) as s:
                s.main_window()
                s.wait_for_report("caricata", pagina="home")
                pids = wait_until(lambda: web_processes(s.pid), 10, "a web process")
                for pid in pids:
                    self.assertEqual(environment_of(pid).get("WEBKIT_SKIA_ENABLE_CPU_RENDERING"), switch)
                # The engine took the switch: the suite's page was painted by these workers.
                wait_until(lambda: any(painter in thread_names(p) for p in pids), 10, painter)
                if absent:
                    self.assertFalse(any(absent in thread_names(p) for p in pids))
                s.close(s.main_window().xid)
                self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
