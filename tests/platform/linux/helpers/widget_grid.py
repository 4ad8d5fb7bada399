#!/usr/bin/python3
# A GTK 3 window of many widgets, for timing walks of a live accessible tree: "widget_grid.py
# ROWS" shows ROWS rows of a label, a button and an entry in a scrolled list. Prints
# "ready XID" once shown; "quit" ends it.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

rows = int(sys.argv[1]) if len(sys.argv) > 1 else 250
window = Gtk.Window(title="lumavert widget grid")
window.set_default_size(480, 600)
scrolled = Gtk.ScrolledWindow()
column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
for row in range(rows):
    line = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL, spacing=4)
    line.pack_start(Gtk.Label(label="Speaker %d" % row), False, False, 0)
    line.pack_start(Gtk.Button(label="Mute %d" % row), False, False, 0)
    entry = Gtk.Entry()
    entry.set_text("caption line %d" % row)
    line.pack_start(entry, True, True, 0)
    column.pack_start(line, False, False, 0)
scrolled.add(column)
window.add(scrolled)
window.show_all()


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line or line.strip() == "quit":
        Gtk.main_quit()
        return False
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
reply("ready %d" % window.get_window().get_xid())
Gtk.main()
