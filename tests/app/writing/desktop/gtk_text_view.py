#!/usr/bin/python3
# A GTK 3 window with a text view and a label under it, driven over stdin: "text" (the view's
# text as a JSON array of one string), "set TEXT" (TEXT as a JSON string), "word WORD" and
# "label" (screen x and y of a point on the word's first character or on the label's text),
# "quit". Prints "ready XID" once mapped; every answer is one line.
import json
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

window = Gtk.Window(title="lumavert test text")
window.set_default_size(640, 320)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=12)
view = Gtk.TextView()
view.set_size_request(600, 200)
view.set_wrap_mode(Gtk.WrapMode.WORD)
label = Gtk.Label(label="Due on Friday")
label.set_xalign(0)
box.pack_start(view, False, False, 0)
box.pack_start(label, False, False, 0)
window.add(box)
window.show_all()
view.grab_focus()


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def screen_origin(widget):
    toplevel = widget.get_toplevel()
    x, y = widget.translate_coordinates(toplevel, 0, 0)
    _, ox, oy = toplevel.get_window().get_origin()
    return ox + x, oy + y


def word_point(word):
    buffer = view.get_buffer()
    found = buffer.get_start_iter().forward_search(word, 0, None)
    if not found:
        return None
    rect = view.get_iter_location(found[0])
    wx, wy = view.buffer_to_window_coords(Gtk.TextWindowType.WIDGET, rect.x, rect.y)
    ox, oy = screen_origin(view)
    return ox + wx + 2, oy + wy + rect.height // 2


def label_point():
    ox, oy = screen_origin(label)
    return ox + 4, oy + label.get_allocated_height() // 2


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    command, _, argument = line.rstrip("\n").partition(" ")
    if command == "text":
        buffer = view.get_buffer()
        reply(json.dumps([buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(), True)]))
    elif command == "set":
        buffer = view.get_buffer()
        buffer.set_text(json.loads(argument))
        buffer.place_cursor(buffer.get_start_iter())
        reply("ok")
    elif command == "word":
        point = word_point(argument)
        reply("none" if point is None else "%d %d" % point)
    elif command == "label":
        reply("%d %d" % label_point())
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
window.connect("map-event", on_mapped)
Gtk.main()
