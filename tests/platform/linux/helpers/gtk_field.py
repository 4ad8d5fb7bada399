#!/usr/bin/python3
# A GTK 3 window with one entry, driven over stdin: "text", "set TEXT POSITION",
# "select START END", "copy TEXT",
# "clip", "title TEXT" (the window's), "watch [TEXT]", "quit". Prints "ready XID" once mapped,
# "ready wayland" with --wayland (a native Wayland window has no X id); every answer is one line.
# "watch" answers "seen MS TEXT" once the entry holds TEXT (any text when none is given), MS
# being the monotonic clock's milliseconds at the change: a bench times the text's arrival by the
# entry's own signal rather than by asking again and again. "set" drops a watch not yet answered.
import sys
import time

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
watched = None


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def answer_watch(*_):
    global watched
    text = entry.get_text()
    if watched is not None and (text == watched if watched else text != ""):
        watched = None
        reply("seen %.3f %s" % (time.monotonic() * 1000.0, text))


entry.connect("changed", answer_watch)


def on_line(source, condition):
    global watched
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    command, _, argument = line.rstrip("\n").partition(" ")
    if command == "text":
        reply(entry.get_text())
    elif command == "set":
        text, _, position = argument.rpartition(" ")
        watched = None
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
    elif command == "watch":
        watched = argument
        answer_watch()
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
