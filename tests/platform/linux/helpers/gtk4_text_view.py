#!/usr/bin/python3
# A GTK 4 window with a text view inside a scrolled window and boxes, as GTK 4 editors nest
# theirs (with --entry a single-line entry in the boxes instead), driven over stdin: "text" (the
# view's text as a JSON array of one string), "set TEXT" (TEXT as a JSON string, the cursor after
# it), with --entry "select START END" (in characters), "quit". Prints "ready XID" once shown,
# "ready wayland" with --wayland (a native Wayland window has no X id); every answer is one line.
import json
import sys

import gi

wayland = "--wayland" in sys.argv
entry = "--entry" in sys.argv
gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
if not wayland:
    gi.require_version("GdkX11", "4.0")
    from gi.repository import GdkX11  # noqa: E402,F401
from gi.repository import Gdk, GLib, Gtk  # noqa: E402,F401

Gtk.init()
loop = GLib.MainLoop()
window = Gtk.Window(title="lumavert test gtk4 text")
window.set_default_size(640, 320)
outer = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
inner = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
if entry:
    view = Gtk.Entry()
    inner.append(view)
else:
    scrolled = Gtk.ScrolledWindow()
    scrolled.set_vexpand(True)
    view = Gtk.TextView()
    scrolled.set_child(view)
    inner.append(scrolled)
outer.append(inner)
window.set_child(outer)
window.present()
view.grab_focus()


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    command, _, argument = line.rstrip("\n").partition(" ")
    if entry and command == "text":
        reply(json.dumps([view.get_text()]))
    elif entry and command == "set":
        view.set_text(json.loads(argument))
        view.set_position(-1)
        reply("ok")
    elif entry and command == "select":
        start, _, end = argument.partition(" ")
        view.select_region(int(start), int(end))
        reply("ok")
    elif command == "text":
        buffer = view.get_buffer()
        start, end = buffer.get_bounds()
        reply(json.dumps([buffer.get_text(start, end, True)]))
    elif command == "set":
        buffer = view.get_buffer()
        buffer.set_text(json.loads(argument), -1)
        buffer.place_cursor(buffer.get_end_iter())
        reply("ok")
    elif command == "quit":
        loop.quit()
        return False
    return True


def announce():
    surface = window.get_surface()
    if surface is None:
        return True
    reply("ready wayland" if wayland else "ready %d" % surface.get_xid())
    return False


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
GLib.idle_add(announce)
loop.run()
