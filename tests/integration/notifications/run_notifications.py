#!/usr/bin/python3
"""Runs notification_poster against a private session bus and checks what the
notification recorder received.

    run_notifications.py POSTER identity|no-identity|no-service|restart|markup|stuck
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import private_bus  # noqa: E402

APP_NAME = "Quadrivia Suite"
IDENTITY = "it.quadrivia.suite.guscio"
# Well inside the test's own time limit, so that the driver still stops what it started.
POSTER_TIMEOUT = 30
# Hints that the facility adds by itself.
LIBRARY_HINTS = {"sender-pid"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def sealed_env(root, bus):
    """The poster's environment: its own HOME and XDG folders, the private bus only."""
    env = bus.env()
    for name, sub in (("HOME", "home"), ("XDG_RUNTIME_DIR", "runtime"),
                      ("XDG_CONFIG_HOME", "home/.config"), ("XDG_DATA_HOME", "home/.local/share"),
                      ("XDG_CACHE_HOME", "home/.cache")):
        env[name] = os.path.join(root, sub)
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    return env


def run_poster(poster, args, env):
    result = subprocess.run([poster] + args, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=POSTER_TIMEOUT,
                            check=False)
    stderr = result.stderr.decode(errors="replace")
    check(result.returncode == 0,
          "poster %s exited with %d:\n%s" % (" ".join(args), result.returncode, stderr))
    return result.stdout.decode(errors="replace")


def check_posted(note, title, body, identity):
    """One recorded call: the texts unchanged, our name, and nothing we did not set."""
    where = "notification %r" % title
    check(note["summary"] == title, "%s: summary %r" % (where, note["summary"]))
    check(note["body"] == body, "%s: body %r, expected %r" % (where, note["body"], body))
    check(note["app_name"] == APP_NAME, "%s: app_name %r" % (where, note["app_name"]))
    check(note["app_icon"] == "", "%s: app_icon %r" % (where, note["app_icon"]))
    check(note["actions"] == [], "%s: actions %r" % (where, note["actions"]))
    check(note["replaces_id"] == 0, "%s: replaces_id %r" % (where, note["replaces_id"]))
    hints = note["hints"]
    check(hints.get("desktop-entry") == identity,
          "%s: desktop-entry %r, expected %r" % (where, hints.get("desktop-entry"), identity))
    expected_keys = {"desktop-entry"} if identity is not None else set()
    check(set(hints) - LIBRARY_HINTS == expected_keys, "%s: hints %r" % (where, hints))


# Many posts from many threads at once, the process's first among them.
BURST_THREADS = 8
BURST_POSTS = 50


def scenario_identity(poster, root, bus):
    log_path = os.path.join(root, "notifications.jsonl")
    burst = BURST_THREADS * BURST_POSTS
    with private_bus.notification_recorder(bus, log_path):
        run_poster(poster, ["identity", str(BURST_THREADS), str(BURST_POSTS)],
                   sealed_env(root, bus))
        notes = private_bus.wait_for_notifications(log_path, burst + 2)
    check(len(notes) == burst + 2,
          "expected %d notifications, got %d" % (burst + 2, len(notes)))
    if len(notes) != burst + 2:
        return

    # The threads race each other, but each one's posts arrive in its own order.
    by_thread = {}
    for note in notes[:burst]:
        by_thread.setdefault(note["summary"], []).append(note)
    check(sorted(by_thread) == sorted("Filo %d" % t for t in range(BURST_THREADS)),
          "burst titles %r" % sorted(by_thread))
    for title, thread_notes in sorted(by_thread.items()):
        bodies = [note["body"] for note in thread_notes]
        check(bodies == ["avviso %d" % i for i in range(BURST_POSTS)],
              "%s: bodies out of order or missing: %r" % (title, bodies))
        for note in thread_notes:
            check_posted(note, title, note["body"], IDENTITY)

    check_posted(notes[burst], "Novità è già qui",
                 "Perché aspettare? Più caffè, meno attesa: è così.", IDENTITY)
    check_posted(notes[burst + 1], "Download completato", "", IDENTITY)


def scenario_no_identity(poster, root, bus):
    log_path = os.path.join(root, "notifications.jsonl")
    with private_bus.notification_recorder(bus, log_path):
        run_poster(poster, ["no-identity"], sealed_env(root, bus))
        notes = private_bus.wait_for_notifications(log_path, 1)
    check(len(notes) == 1, "expected 1 notification, got %r" % notes)
    if notes:
        check_posted(notes[0], "Senza identità", "corpo", None)


def scenario_no_service(poster, root, bus):
    error_text = run_poster(poster, ["no-service"], sealed_env(root, bus))
    # The service's D-Bus error comes through as the error's text.
    check(private_bus.NOTIFICATIONS_NAME in error_text,
          "error text does not name the service: %r" % error_text)


def scenario_restart(poster, root, bus):
    """A post still arrives after the service has left the bus and come back."""
    log_path = os.path.join(root, "notifications.jsonl")
    process = None
    try:
        with private_bus.notification_recorder(bus, log_path):
            process = subprocess.Popen([poster, "restart"], env=sealed_env(root, bus),
                                       stdin=subprocess.PIPE, stderr=subprocess.PIPE)
            first = private_bus.wait_for_notifications(log_path, 1)
        with private_bus.notification_recorder(bus, log_path):
            _, stderr = process.communicate(b"\n", timeout=POSTER_TIMEOUT)
            stderr = stderr.decode(errors="replace")
            returncode = process.returncode
            notes = private_bus.wait_for_notifications(log_path, 2)
    finally:
        if process and process.poll() is None:
            process.kill()
            process.wait()
    check(returncode == 0, "poster restart exited with %d:\n%s" % (returncode, stderr))
    check(len(first) == 1, "the first post did not arrive: %r" % first)
    check(len(notes) == 2, "expected 2 notifications, got %r" % notes)
    if len(notes) == 2:
        check_posted(notes[0], "Prima", "prima del riavvio", IDENTITY)
        check_posted(notes[1], "Dopo", "dopo il riavvio", IDENTITY)


MARKUP_TITLE = "<i>Titolo</i> & co"
MARKUP_BODY = '<b>x</b> & < "q"'


def scenario_markup(poster, root, bus):
    """A service that reads the body as markup gets it escaped, so that it shows the text
    as given; any other gets it as written. The title is never markup."""
    cases = (("body", MARKUP_BODY, "a &amp; b"),
             ("body,body-markup", "&lt;b&gt;x&lt;/b&gt; &amp; &lt; &quot;q&quot;", "a &amp;amp; b"))
    for capabilities, first_body, second_body in cases:
        log_path = os.path.join(root, "notifications-%s.jsonl" % capabilities)
        with private_bus.notification_recorder(bus, log_path,
                                               options=("--capabilities", capabilities)):
            run_poster(poster, ["markup"], sealed_env(root, bus))
            notes = private_bus.wait_for_notifications(log_path, 2)
        check(len(notes) == 2, "%s: expected 2 notifications, got %r" % (capabilities, notes))
        if len(notes) == 2:
            check_posted(notes[0], MARKUP_TITLE, first_body, IDENTITY)
            check_posted(notes[1], "Secondo", second_body, IDENTITY)


# A post's limit, whatever calls it makes within it, and the slack the test allows.
POST_LIMIT = 5.0
EARLY_SLACK = 0.1
LATE_SLACK = 1.5

STUCK_SERVICES = (
    # (what the service does, recorder options, whether the post's Notify reaches it)
    ("answers nothing", ("--never-reply",), False),
    # Capabilities come late, so little of the post's limit is left for Notify.
    ("answers capabilities after 4.5 s and never Notify",
     ("--reply-after", "GetCapabilities=4.5", "--reply-after", "Notify=never"), True),
)


def scenario_stuck(poster, root, bus):
    """A service that owns the name and does not answer in time: the post fails as a
    time-out once its one limit has passed, however many calls it made, and not after
    D-Bus's default 25 s."""
    for index, (service, options, notify_arrives) in enumerate(STUCK_SERVICES):
        log_path = os.path.join(root, "notifications-%d.jsonl" % index)
        with private_bus.notification_recorder(bus, log_path, options=options):
            output = run_poster(poster, ["stuck"], sealed_env(root, bus)).split("\n")
            notes = private_bus.read_notifications(log_path)
        if len(output) < 2 or not output[1]:
            check(False, "%s: no error text and time: %r" % (service, output))
            continue
        error_text, seconds = output[0], float(output[1])
        check("Timeout" in error_text,
              "%s: error text %r does not say it timed out" % (service, error_text))
        check(POST_LIMIT - EARLY_SLACK <= seconds < POST_LIMIT + LATE_SLACK,
              "%s: the post failed after %.2f s, expected about %.0f s"
              % (service, seconds, POST_LIMIT))
        check(bool(notes) == notify_arrives,
              "%s: Notify calls received: %r" % (service, notes))


SCENARIOS = {
    "markup": scenario_markup,
    "stuck": scenario_stuck,
    "identity": scenario_identity,
    "no-identity": scenario_no_identity,
    "no-service": scenario_no_service,
    "restart": scenario_restart,
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in SCENARIOS:
        sys.stderr.write("usage: run_notifications.py POSTER %s\n" % "|".join(SCENARIOS))
        return 2
    poster, scenario = os.path.abspath(sys.argv[1]), sys.argv[2]
    root = tempfile.mkdtemp(prefix="qnotify-", dir="/tmp")
    try:
        with private_bus.private_session_bus(os.path.join(root, "bus")) as bus:
            SCENARIOS[scenario](poster, root, bus)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for message in failures[:20]:
        sys.stderr.write("FAIL: %s\n" % message)
    if len(failures) > 20:
        sys.stderr.write("... and %d more\n" % (len(failures) - 20))
    if not failures:
        print("ok: %s" % scenario)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
