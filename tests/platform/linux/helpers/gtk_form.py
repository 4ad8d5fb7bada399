#!/usr/bin/python3
# A GTK 3 form: Name, E-mail, Card number and a password entry, each named by the label beside
# it. Driven over stdin: "text N" answers the N-th entry's text (from 1), "quit" ends it.
# Prints "ready XID" once shown.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

window = Gtk.Window(title="lumavert test form")
window.set_default_size(420, 220)
grid = Gtk.Grid(column_spacing=12, row_spacing=10, margin=16)
entries = []
for row, (caption, secret) in enumerate(
    [("Name", False), ("E-mail", False), ("Card number", False), ("Password", True)]
):
    label = Gtk.Label(label=caption, xalign=0)
    entry = Gtk.Entry(hexpand=True)
    entry.set_visibility(not secret)
    label.set_mnemonic_widget(entry)
    grid.attach(label, 0, row, 1, 1)
    grid.attach(entry, 1, row, 1, 1)
    entries.append(entry)
window.add(grid)
window.show_all()
entries[0].grab_focus()


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    command, _, argument = line.rstrip("\n").partition(" ")
    if command == "text":
        reply(entries[int(argument) - 1].get_text())
    elif command == "quit":
        Gtk.main_quit()
        return False
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
reply("ready %d" % window.get_window().get_xid())
Gtk.main()
