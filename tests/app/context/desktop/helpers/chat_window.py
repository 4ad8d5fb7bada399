#!/usr/bin/python3
# A GTK 3 chat window: messages as labels, a password entry and the focused message entry.
# Driven over stdin: "set TEXT POSITION", "focus-password", "quit". Prints "ready XID" once
# shown; every answer is one line.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import GdkX11, GLib, Gtk  # noqa: E402,F401

window = Gtk.Window(title="Lunch with Marguerite")
window.set_default_size(600, 400)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
for text in ("Hi there, are we still on?", "See you at noon by the fountain"):
    box.pack_start(Gtk.Label(label=text), False, False, 0)
password = Gtk.Entry()
password.set_visibility(False)
password.set_text("hunter2")
box.pack_start(password, False, False, 0)
entry = Gtk.Entry()
entry.set_text("We could ask Bartholomew about it")
box.pack_start(entry, False, False, 0)
window.add(box)
window.show_all()
entry.grab_focus()
entry.set_position(12)


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    command, _, argument = line.rstrip("\n").partition(" ")
    if command == "set":
        text, _, position = argument.rpartition(" ")
        entry.set_text(text)
        entry.set_position(int(position))
        reply("ok")
    elif command == "focus-password":
        password.grab_focus()
        reply("ok")
    elif command == "quit":
        Gtk.main_quit()
        return False
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
reply("ready %d" % window.get_window().get_xid())
Gtk.main()
