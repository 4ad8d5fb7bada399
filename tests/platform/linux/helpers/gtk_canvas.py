#!/usr/bin/python3
# A GTK 3 window whose focus is a drawing area that keeps its own text, as a terminal or a
# canvas editor does: the accessibility bus sees the window and the focused widget but no text
# to read or set. Typed characters and Ctrl+V's clipboard text are added at its end. Driven over
# stdin like gtk_field.py: "text", "quit". Prints "ready XID", or "ready wayland" with --wayland.
import sys

import gi

wayland = "--wayland" in sys.argv
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
if not wayland:
    gi.require_version("GdkX11", "3.0")
    from gi.repository import GdkX11  # noqa: E402,F401
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

window = Gtk.Window(title="lumavert test canvas")
window.set_default_size(400, 120)
area = Gtk.DrawingArea()
area.set_can_focus(True)
area.add_events(Gdk.EventMask.KEY_PRESS_MASK)
window.add(area)
clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
held = []


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def pasted(_clipboard, text):
    if text:
        held.append(text)


def on_key(_widget, event):
    control = event.state & Gdk.ModifierType.CONTROL_MASK
    name = Gdk.keyval_name(event.keyval) or ""
    if control and name.lower() == "v":
        clipboard.request_text(pasted)
        return True
    if control:
        return False
    character = Gdk.keyval_to_unicode(event.keyval)
    if character >= 0x20:
        held.append(chr(character))
        return True
    return False


area.connect("key-press-event", on_key)


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    command = line.rstrip("\n").partition(" ")[0]
    if command == "text":
        reply("".join(held))
    elif command == "quit":
        Gtk.main_quit()
        return False
    return True


# Ready once the X server has mapped the window: a focus asked for before that fails.
def on_mapped(widget, _event):
    widget.disconnect_by_func(on_mapped)
    reply("ready %d" % widget.get_window().get_xid())
    return False


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
window.show_all()
area.grab_focus()
if wayland:
    reply("ready wayland")
else:
    window.connect("map-event", on_mapped)
Gtk.main()
