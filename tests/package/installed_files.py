"""What an installation holds, shared by the install-tree and the package tests: the
expected files, the desktop entry's keys and the size a PNG file declares."""

import os
import struct
from pathlib import Path

BUNDLE_IDENTIFIER = os.environ.get("QUADRIVIA_BUNDLE_IDENTIFIER", "it.quadrivia.suite.guscio")
SOURCE_DIR = Path(os.environ.get("QUADRIVIA_SOURCE_DIR") or Path(__file__).resolve().parents[2])
BUILD_DIR = Path(os.environ.get("QUADRIVIA_BUILD_DIR", "."))
PROGRAM = "quadrivia-suite"
DESCRIPTION = "Quadrivia Suite per Mac e Windows: la suite web in una finestra sua"

# Installed icon folder -> the bundle icon it is copied from.
ICONS = {"32x32": "32x32.png", "128x128": "128x128.png", "256x256": "128x128@2x.png"}


def expected_files():
    """Every file an installation holds, relative to its prefix."""
    files = {f"bin/{PROGRAM}", f"share/applications/{BUNDLE_IDENTIFIER}.desktop"}
    files |= {f"share/icons/hicolor/{size}/apps/{BUNDLE_IDENTIFIER}.png" for size in ICONS}
    files |= {f"share/doc/{PROGRAM}/copyright", f"share/doc/{PROGRAM}/changelog.gz",
              f"share/man/man1/{PROGRAM}.1.gz", f"share/lintian/overrides/{PROGRAM}"}
    return files


def files_under(root):
    root = Path(root)
    return {str(p.relative_to(root)) for p in root.rglob("*") if p.is_file() or p.is_symlink()}


def desktop_entry(path):
    """The keys of the [Desktop Entry] group (the only group the entry has)."""
    keys, group = {}, None
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            group = line
            continue
        key, _, value = line.partition("=")
        if group == "[Desktop Entry]":
            keys[key] = value
    return keys


def png_size(path):
    """(width, height) from a PNG file's header chunk."""
    data = Path(path).read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError(f"{path} is not a PNG file")
    return struct.unpack(">II", data[16:24])
