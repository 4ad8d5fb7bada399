#!/usr/bin/python3
# A GTK 3 window laid out like a mail being written: a "To" field, a heading with a name, a
# password field and the focused body. Prints "ready XID" once shown; "focus to" and "focus body"
# move the focus; quits on "quit" or EOF.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("Atk", "1.0")
from gi.repository import Atk, GdkX11, GLib, Gtk  # noqa: E402,F401

window = Gtk.Window(title="Re: Quarterly plans — Mail")
window.set_default_size(900, 600)
grid = Gtk.Grid(column_spacing=8, row_spacing=8, margin=200)

to_label = Gtk.Label.new_with_mnemonic("_To")
to_entry = Gtk.Entry(text="Anna Berg", hexpand=True)
to_label.set_mnemonic_widget(to_entry)
grid.attach(to_label, 0, 0, 1, 1)
grid.attach(to_entry, 1, 0, 1, 1)

heading = Gtk.Label(label="Joanna Ruiz")
heading.get_accessible().set_role(Atk.Role.HEADING)
grid.attach(heading, 0, 1, 2, 1)

secret = Gtk.Entry(text="hunter2", visibility=False)
grid.attach(secret, 0, 2, 2, 1)

body = Gtk.TextView(hexpand=True, vexpand=True)
body.get_buffer().set_text("Dear Anna, lunch on Friday?")
grid.attach(body, 0, 3, 2, 1)

window.add(grid)
window.show_all()
body.grab_focus()


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line or line.strip() == "quit":
        Gtk.main_quit()
        return False
    # "focus to" moves the keyboard focus into the To field, "focus body" back.
    if line.strip() == "focus to":
        to_entry.grab_focus()
    elif line.strip() == "focus body":
        body.grab_focus()
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
sys.stdout.write("ready %d\n" % window.get_window().get_xid())
sys.stdout.flush()
Gtk.main()
