#!/usr/bin/python3
"""A tiny GTK program that behaves like the shell where the harness looks: windows
titled by it, Ctrl+N for another window, a button found by its label, lines on
standard error, exit status 0 when the last window closes. The harness's own tests
drive it instead of the shell."""

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

TITLE = "Finestra di prova"
open_windows = []


def say(line):
    sys.stderr.write(f"[prova] {line}\n")
    sys.stderr.flush()


def new_window(*_):
    window = Gtk.Window(title=TITLE)
    window.set_default_size(900, 600)
    accelerators = Gtk.AccelGroup()
    key, modifiers = Gtk.accelerator_parse("<Primary>n")
    accelerators.connect(key, modifiers, Gtk.AccelFlags.VISIBLE, lambda *a: new_window() or True)
    window.add_accel_group(accelerators)
    button = Gtk.Button(label="Premi qui")
    button.connect("clicked", lambda *_: say("premuto"))
    window.add(button)
    window.connect("destroy", closed)
    open_windows.append(window)
    window.show_all()
    say(f"finestra {len(open_windows)}")


def closed(window):
    open_windows.remove(window)
    if not open_windows:
        Gtk.main_quit()


if __name__ == "__main__":
    new_window()
    Gtk.main()
    say("fine")
    sys.exit(0)
