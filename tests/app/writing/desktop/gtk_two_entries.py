#!/usr/bin/python3
# A GTK 3 window with two entries, driven over stdin: "text N", "set N TEXT POSITION" (TEXT as a
# JSON string), "focus N" (N is 1 or 2), "quit". Prints "ready XID" once shown; every answer is
# one line.
import json
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

window = Gtk.Window(title="lumavert test entries")
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=12)
entries = [Gtk.Entry(), Gtk.Entry()]
for entry in entries:
    box.pack_start(entry, False, False, 0)
window.add(box)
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
    if command == "quit":
        Gtk.main_quit()
        return False
    number, _, rest = argument.partition(" ")
    entry = entries[int(number) - 1]
    if command == "text":
        reply(json.dumps([entry.get_text()]))
    elif command == "set":
        text, _, position = rest.rpartition(" ")
        entry.set_text(json.loads(text))
        entry.set_position(int(position))
        reply("ok")
    elif command == "focus":
        entry.grab_focus()
        reply("ok")
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
reply("ready %d" % window.get_window().get_xid())
Gtk.main()
