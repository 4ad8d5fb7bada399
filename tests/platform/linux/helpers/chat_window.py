#!/usr/bin/python3
# A GTK 3 chat application's window: a search field and a list of chats on the left, the open
# chat's name and a message entry on the right; Return in the entry sends its text to the open
# chat and empties it. Driven over stdin: "title", "compose", "search" (the fields' texts),
# "sent", "returns" (how many times the Return key reached the entry), "focus" (which field has
# the keyboard focus: "search", "compose" or "other"), "quit". Prints
# "ready XID" once shown; every answer is one line. "--app-id ID" names the program (its window
# class) as the chat application it stands in for.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

CHATS = ["Anna Berg", "Bob Stone", "group, Family"]

GLib.set_prgname(sys.argv[2] if sys.argv[1:2] == ["--app-id"] else "chat-window")
window = Gtk.Window(title="Chats")
window.set_default_size(1000, 700)
sides = Gtk.Box(orientation=Gtk.Orientation.HORIZONTAL)
window.add(sides)

left = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
left.set_size_request(280, -1)
search = Gtk.Entry()
search.get_accessible().set_name("Search")
left.pack_start(search, False, False, 0)
chats = Gtk.ListBox()
for name in CHATS:
    row = Gtk.ListBoxRow()
    row.add(Gtk.Label(label=name, xalign=0))
    chats.add(row)
left.pack_start(chats, True, True, 0)
sides.pack_start(left, False, False, 0)

right = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
header = Gtk.Label(label="")
right.pack_start(header, False, False, 0)
log = Gtk.Label(label="")
right.pack_start(log, True, True, 0)
compose = Gtk.Entry()
compose.get_accessible().set_name("Write a message")
right.pack_end(compose, False, False, 0)
sides.pack_start(right, True, True, 0)

open_chat = [None]
sent = []
returns = [0]


def on_key(widget, event):
    if event.keyval in (Gdk.KEY_Return, Gdk.KEY_KP_Enter):
        returns[0] += 1
    return False


def on_selected(box, row):
    if row is None:
        return
    name = CHATS[row.get_index()]
    open_chat[0] = name
    window.set_title(name)
    header.set_text(name)


def on_activate(entry):
    text = entry.get_text()
    if text and open_chat[0]:
        sent.append("%s: %s" % (open_chat[0], text))
        log.set_text("\n".join(sent))
        entry.set_text("")


chats.connect("row-selected", on_selected)
compose.connect("activate", on_activate)
compose.connect("key-press-event", on_key)
window.show_all()


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    command = line.strip()
    if command == "title":
        reply(window.get_title())
    elif command == "compose":
        reply(compose.get_text())
    elif command == "search":
        reply(search.get_text())
    elif command == "focus":
        focused = window.get_focus()
        reply("search" if focused is search else "compose" if focused is compose else "other")
    elif command == "sent":
        reply(" | ".join(sent))
    elif command == "returns":
        reply(str(returns[0]))
    elif command == "quit":
        Gtk.main_quit()
        return False
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
reply("ready %d" % window.get_window().get_xid())
Gtk.main()
