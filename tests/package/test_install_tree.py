"""`cmake --install` into a throw-away prefix: the program, a desktop entry that desktops
accept and that names the windows' class, the bundle icons in the hicolor theme at the
sizes their folders say, the manual page, the copyright file, the changelog and the
lintian override; DESTDIR moves the whole tree."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from installed_files import (BUILD_DIR, BUNDLE_IDENTIFIER, DESCRIPTION, ICONS, PROGRAM,
                             SOURCE_DIR, desktop_entry, expected_files, files_under, png_size)

CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")


def install(prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = str(destdir)
    subprocess.run([CMAKE, "--install", str(BUILD_DIR), "--prefix", str(prefix)],
                   env=env, check=True, stdout=subprocess.DEVNULL)


class InstallTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = Path(tempfile.mkdtemp(prefix="qinstall-"))
        cls.prefix = cls.tmp / "prefix"
        install(cls.prefix)
        cls.entry_path = cls.prefix / "share/applications" / f"{BUNDLE_IDENTIFIER}.desktop"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_the_tree_holds_the_program_the_entry_the_icons_and_the_documents_only(self):
        self.assertEqual(files_under(self.prefix), expected_files())
        program = self.prefix / "bin" / PROGRAM
        self.assertTrue(os.access(program, os.X_OK))
        self.assertEqual(program.read_bytes()[:4], b"\x7fELF")

    def test_desktop_file_validate_accepts_the_entry(self):
        done = subprocess.run(["desktop-file-validate", str(self.entry_path)],
                              capture_output=True, text=True)
        report = done.stdout + done.stderr
        self.assertEqual(done.returncode, 0, report)
        self.assertNotIn("error:", report)
        self.assertNotIn("warning:", report)
        # A hint too: two main categories put the launcher twice in the menu.
        self.assertNotIn("hint:", report)

    def test_the_entry_describes_the_shell(self):
        keys = desktop_entry(self.entry_path)
        self.assertEqual(keys, {
            "Type": "Application",
            "Version": "1.4",
            "Name": "Quadrivia Suite",
            "Comment": DESCRIPTION,
            "Exec": PROGRAM,
            "Icon": BUNDLE_IDENTIFIER,
            "Terminal": "false",
            "Categories": "Office;",
            "StartupNotify": "true",
            "StartupWMClass": BUNDLE_IDENTIFIER,
            "X-GNOME-SingleWindow": "true",
        })

    def test_each_icon_has_its_folders_size_and_comes_from_the_bundle(self):
        for folder, source in ICONS.items():
            with self.subTest(folder):
                icon = self.prefix / "share/icons/hicolor" / folder / "apps" / f"{BUNDLE_IDENTIFIER}.png"
                width, height = (int(n) for n in folder.split("x"))
                self.assertEqual(png_size(icon), (width, height))
                self.assertEqual(icon.read_bytes(), (SOURCE_DIR / "icons" / source).read_bytes())

    def test_destdir_moves_the_whole_tree(self):
        staged = self.tmp / "staged"
        install("/opt/quadrivia", destdir=staged)
        self.assertEqual(files_under(staged / "opt/quadrivia"), expected_files())
        self.assertEqual({p.name for p in staged.iterdir()}, {"opt"})


if __name__ == "__main__":
    unittest.main()
