"""The road of a notification from a page: the shell asks once with its dialog, shows the
notification after "Permetti" and remembers it for the next run; "Non ora" drops it."""

import re
import time
import unittest

from harness import BUNDLE_IDENTIFIER, PRODUCT_NAME, read_only_mount
from switchable_session import SwitchableSession

PAGE = "/strada/notifica.html"
DIALOG_TEXT = "Quadrivia Suite può avvisarti con le notifiche del sistema"
CONSENT_UNSAVED = "[guscio] non riesco a ricordare il permesso delle notifiche: "


def run_until_notified(session):
    session.start_shell()
    session.main_window()
    return session.wait_for_report("notificata", timeout=30)["dati"]


def close_and_wait(test, session):
    session.close(session.main_window().xid)
    test.assertEqual(session.wait_exit(), 0)


class NotificationRoadTest(unittest.TestCase):
    def test_consent_shows_it_and_the_next_run_does_not_ask(self):
        with SwitchableSession(launch=False) as s:
            s.land_on(PAGE)
            seen = run_until_notified(s)
            self.assertEqual(seen["permesso"], "default")
            self.assertIsNotNone(s.atspi_find(DIALOG_TEXT, contains=True, timeout=20))
            self.assertEqual(s.notifications(), [])  # held while the dialog is open

            s.atspi_click("Permetti", role="push button", timeout=20)
            note = s.wait_for_notifications(1, timeout=15)[0]
            self.assertEqual((note["summary"], note["body"], note["app_name"]),
                             ("Riunione alle 15", "Sala Verdi, secondo piano", PRODUCT_NAME))
            self.assertEqual(note["hints"].get("desktop-entry"), BUNDLE_IDENTIFIER)
            self.assertEqual(s.permission_file.read_text(encoding="utf-8"), "si\n")
            close_and_wait(self, s)

            # The next run: the page starts as allowed, and nothing asks again.
            s.clear_reports()
            seen = run_until_notified(s)
            self.assertEqual(seen["permesso"], "granted")
            notes = s.wait_for_notifications(2, timeout=15)
            self.assertEqual(notes[1]["summary"], "Riunione alle 15")
            self.assertIsNone(s.atspi_find("Permetti", role="push button"))
            close_and_wait(self, s)
            self.assertEqual(s.bridge_requests_seen_by_server(), [])

    def test_consent_that_cannot_be_stored_names_the_reason_and_still_shows_it(self):
        with SwitchableSession(launch=False) as s, read_only_mount(s.data_home):
            s.land_on(PAGE)
            run_until_notified(s)
            s.atspi_click("Permetti", role="push button", timeout=20)
            s.wait_for_notifications(1, timeout=15)
            s.wait_for_stderr("^" + re.escape(CONSENT_UNSAVED) + "Read-only file system$",
                              timeout=10)
            close_and_wait(self, s)

    def test_refusal_drops_it_and_stores_nothing(self):
        with SwitchableSession(launch=False) as s:
            s.land_on(PAGE)
            run_until_notified(s)
            s.atspi_click("Non ora", role="push button", timeout=20)
            time.sleep(3)  # a notification let through would have arrived by now
            self.assertEqual(s.notifications(), [])
            self.assertFalse(s.permission_file.exists())
            self.assertEqual(s.guscio_lines(), [])
            close_and_wait(self, s)


if __name__ == "__main__":
    unittest.main()
