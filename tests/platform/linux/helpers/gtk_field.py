#!/usr/bin/python3
# A GTK 3 window with one entry, driven over stdin: "text", "set TEXT POSITION",
# "select START END", "copy TEXT",
# "clip", "title TEXT" (the window's), "quit". Prints "ready XID" once mapped, "ready wayland"
# with --wayland (a native Wayland window has no X id); every answer is one line.
import sys

import gi

wayland = "--wayland" in sys.argv
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
if not wayland:
    gi.require_version("GdkX11", "3.0")
    from gi.repository import GdkX11  # noqa: E402,F401
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

window = Gtk.Window(title="lumavert test field")
entry = Gtk.Entry()
if "--password" in sys.argv:
    entry.set_visibility(False)
window.add(entry)
window.show_all()
entry.grab_focus()
clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)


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
        reply(entry.get_text())
    elif command == "set":
        text, _, position = argument.rpartition(" ")
        entry.set_text(text)
        entry.set_position(int(position))
        reply("ok")
    elif command == "select":
        start, _, end = argument.partition(" ")
        entry.select_region(int(start), int(end))
        reply("ok")
    elif command == "copy":
        clipboard.set_text(argument, -1)
        reply("ok")
    elif command == "clip":
        text = clipboard.wait_for_text()
        reply("<none>" if text is None else text)
    elif command == "title":
        window.set_title(argument)
        reply("ok")
    elif command == "quit":
        Gtk.main_quit()
        return False
    return True


# Ready once the X server has mapped the window: a focus asked for before that fails.
def on_mapped(widget, event):
    widget.disconnect_by_func(on_mapped)
    reply("ready %d" % widget.get_window().get_xid())
    return False


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
if wayland:
    reply("ready wayland")
else:
    window.connect("map-event", on_mapped)
Gtk.main()
