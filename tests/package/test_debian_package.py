"""The Debian package: CPack builds it from the install rules; dpkg-deb shows its files
and fields, with the libraries found by dpkg-shlibdeps and xdg-utils among its
dependencies, and lintian finds no error, warning or missing hardening in it. As root it
is installed with apt-get like any downloaded package, the installed program is run in a
sealed session (tests/e2e/harness.py) to show its main window, carry the entry's window
class and post a notification under the entry's name, and the package is removed again
whatever happened.

The installed program replaces any quadrivia-suite package already on the machine, and is
removed at the end: this test is for a test or CI machine."""

import contextlib
import fcntl
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from installed_files import (BUILD_DIR, BUNDLE_IDENTIFIER, DESCRIPTION, PROGRAM, SOURCE_DIR,
                             desktop_entry, expected_files)

sys.path.insert(0, str(SOURCE_DIR / "tests" / "e2e"))
from switchable_session import SwitchableSession  # noqa: E402

CPACK = os.environ.get("CPACK_COMMAND", "cpack")
PACKAGE = "quadrivia-suite"
VERSION = "0.1.0"
INSTALLED_PROGRAM = Path("/usr/bin") / PROGRAM
INSTALLED_ENTRY = Path("/usr/share/applications") / f"{BUNDLE_IDENTIFIER}.desktop"
# What the shell links and runs, as Debian 12 names the packages.
# Notifications go to the session bus through GLib (GIO).
WANTED_DEPENDENCIES = ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libglib2.0-0", "xdg-utils")
APT_ENV = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
# Other users of the machine may hold the package database for a while.
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300"]
LOCK_FILE = "/run/lock/quadrivia-suite-package-test.lock"


def run(argv, **kwargs):
    done = subprocess.run(argv, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{argv} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done.stdout


def package_installed():
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE],
                          capture_output=True, text=True)
    return done.returncode == 0 and "installed" in done.stdout.split()[-1:]


def remove_package():
    # "config-files" and half-installed states count too: purge clears every one.
    listed = subprocess.run(["dpkg-query", "-W", PACKAGE], capture_output=True)
    if listed.returncode == 0:
        run(APT + ["purge", PACKAGE], env=APT_ENV)


@contextlib.contextmanager
def machine_lock(timeout=600):
    """Held while the package is installed: other test runs on the same machine (other
    build folders) wait instead of removing the package under this one."""
    with open(LOCK_FILE, "a") as lock:
        deadline = time.monotonic() + timeout
        while True:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() >= deadline:
                    raise AssertionError(f"{LOCK_FILE} stayed locked for {timeout} s")
                time.sleep(1)
        try:
            yield
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def dependency_names(depends):
    """Package names of a Depends field, alternatives included."""
    return {re.split(r"[\s(:]", alt.strip())[0] for group in depends.split(",")
            for alt in group.split("|") if alt.strip()}


def window_class(session, xid):
    """(instance, class) of the window's WM_CLASS."""
    text = session.run(["xprop", "-id", hex(xid), "WM_CLASS"])
    return tuple(re.findall(r'"([^"]*)"', text))


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="qdeb-"))
        # apt-get reads the file as its own unprivileged user where it can.
        cls.tmp.chmod(0o755)
        run([CPACK, "--config", str(BUILD_DIR / "CPackConfig.cmake"), "-G", "DEB",
             "-B", str(cls.tmp)])
        debs = sorted(cls.tmp.glob("*.deb"))
        if len(debs) != 1:
            raise AssertionError(f"cpack made {[d.name for d in debs]} in {cls.tmp}")
        cls.deb = debs[0]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", str(self.deb), name]).strip()

    def test_file_name_and_fields(self):
        arch = run(["dpkg", "--print-architecture"]).strip()
        self.assertEqual(self.deb.name, f"{PACKAGE}_{VERSION}_{arch}.deb")
        self.assertEqual(self.field("Package"), PACKAGE)
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), arch)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@\s]+@[^<>@\s]+>$")
        self.assertEqual(self.field("Description").splitlines()[0], DESCRIPTION)

    def test_lintian_reports_no_error_warning_or_missing_hardening(self):
        root = ["--allow-root"] if os.geteuid() == 0 else []
        argv = ["lintian", "-I"] + root + [str(self.deb)]
        done = subprocess.run(argv, capture_output=True, text=True)
        tags = [line for line in done.stdout.splitlines() if re.match(r"^[A-Z]: ", line)]
        # An override that no longer matches anything goes too.
        refused = [tag for tag in tags if tag.startswith(("E: ", "W: ")) or re.search(
            r": (hardening-no-bindnow|hardening-no-fortify-functions|unused-override)\b", tag)]
        self.assertEqual(refused, [], done.stdout)
        # Without a refused tag, a failure is lintian's own.
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_changelog_names_the_package_and_its_version(self):
        # Lintian checks the format, not that the newest entry is the version packaged.
        with tempfile.TemporaryDirectory() as unpacked:
            run(["dpkg-deb", "-x", str(self.deb), unpacked])
            changelog = Path(unpacked) / "usr/share/doc" / PACKAGE / "changelog.gz"
            newest = gzip.decompress(changelog.read_bytes()).decode().splitlines()[0]
        self.assertRegex(newest, rf"^{re.escape(PACKAGE)} \({re.escape(VERSION)}\) ")

    def test_depends_names_the_toolkit_the_engine_and_the_opener(self):
        names = dependency_names(self.field("Depends"))
        for wanted in WANTED_DEPENDENCIES:
            self.assertIn(wanted, names)
        # Computed from the binary: the C and C++ run-time libraries come along.
        self.assertIn("libc6", names)

    def test_file_list_is_the_install_tree_under_usr(self):
        listing = run(["dpkg-deb", "-c", str(self.deb)])
        files = set()
        for line in listing.splitlines():
            mode, path = line.split()[0], line.split()[-1]
            if not mode.startswith("d"):
                files.add(path)
        self.assertEqual(files, {"./usr/" + f for f in expected_files()})
        program_mode = next(l.split()[0] for l in listing.splitlines()
                            if l.endswith(f"./usr/bin/{PROGRAM}"))
        self.assertEqual(program_mode, "-rwxr-xr-x")

    @unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
    def test_installed_package_runs_as_one_application(self):
        with machine_lock():
            remove_package()  # what an interrupted earlier run left behind
            try:
                run(APT + ["install", str(self.deb.resolve())], env=APT_ENV)
                self.assertTrue(package_installed())
                self.assertTrue(os.access(INSTALLED_PROGRAM, os.X_OK))
                self.check_installed_shell()
            finally:
                remove_package()
            self.assertFalse(INSTALLED_PROGRAM.exists())
            self.assertFalse(INSTALLED_ENTRY.exists())

    def check_installed_shell(self):
        entry = desktop_entry(INSTALLED_ENTRY)
        with SwitchableSession(shell=str(INSTALLED_PROGRAM), launch=False) as s:
            s.grant_notifications()
            s.land_on("/strada/notifica.html")
            s.start_shell()
            main = s.main_window()

            with self.subTest("the window's class is the entry's, under the entry's name"):
                self.assertEqual(window_class(s, main.xid),
                                 (BUNDLE_IDENTIFIER, entry["StartupWMClass"]))

            with self.subTest("the notification names the installed entry"):
                note = s.wait_for_notifications(1, timeout=30)[0]
                self.assertEqual(note["summary"], "Riunione alle 15")
                self.assertEqual(note["app_name"], "Quadrivia Suite")
                named = note["hints"].get("desktop-entry")
                self.assertEqual(named, BUNDLE_IDENTIFIER)
                self.assertTrue((INSTALLED_ENTRY.parent / f"{named}.desktop").is_file())

            s.close(main.xid)
            self.assertEqual(s.wait_exit(), 0)

            with self.subTest("the engine's folders keep the program's file name"):
                self.assertTrue((s.data_home / PROGRAM).is_dir())
                self.assertTrue((s.home / ".cache" / PROGRAM).is_dir())
                self.assertLessEqual({p.name for p in s.data_dir.iterdir()},
                                     {"finestra.txt", "notifiche.txt"})


if __name__ == "__main__":
    unittest.main()
