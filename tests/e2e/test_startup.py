"""Start and end of a run: the main window, the start page handing over to the
suite, and a close request ending the process cleanly."""

import unittest

from harness import PRODUCT_NAME, ShellSession, wait_until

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


if __name__ == "__main__":
    unittest.main()
