#!/usr/bin/python3
# A browser's meeting window standing in for a call: a GTK 3 window named by the program name
# and title given ("call_window.py chromium 'Meet - abc-defg-hij'"), whose child records from
# the default microphone under the program's application id, as a browser's audio process
# does. Prints "ready XID" once shown; "quit" ends both. With "--zoom-captions" after the two
# the window reads as Zoom's meeting window does, a tile for its one speaker and a captions
# table; "caption NAME|TEXT" adds a line to the table.
import os
import subprocess
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("Atk", "1.0")
from gi.repository import Atk, Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

program, title = sys.argv[1], sys.argv[2]
zoom = "--zoom-captions" in sys.argv[3:]
GLib.set_prgname(program)
if zoom:
    # The window's class names the application, as Zoom's own does.
    Gdk.set_program_class(program)
window = Gtk.Window(title=title)
window.set_default_size(320, 200)
captions = None


def labelled(widget, role, label):
    accessible = widget.get_accessible()
    accessible.set_role(role)
    accessible.set_name(label)
    accessible.set_description(label)


if zoom:
    window.get_accessible().set_accessible_id("zm.meeting.window.main")
    column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    tile = Gtk.Box()
    tile.pack_start(Gtk.Label(label="Ann"), False, False, 0)
    labelled(tile, Atk.Role.PAGE_TAB_LIST, "Ann")
    column.pack_start(tile, False, False, 0)
    captions = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    labelled(captions, Atk.Role.TABLE, "Closed caption subtitles")
    column.pack_start(captions, True, True, 0)
    window.add(column)
window.show_all()


def add_caption(name, text):
    row = Gtk.Box(spacing=6)
    row.get_accessible().set_role(Atk.Role.TABLE_ROW)
    row.pack_start(Gtk.Label(label=name), False, False, 0)
    row.pack_start(Gtk.Label(label=text), False, False, 0)
    row.show_all()
    captions.pack_start(row, False, False, 0)


environment = dict(os.environ, PULSE_PROP="application.id=" + program)
recorder = subprocess.Popen(["parec", "--device=lumavert_mic", "/dev/null"], env=environment)


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def on_line(source, condition):
    line = sys.stdin.readline()
    if not line or line.strip() == "quit":
        Gtk.main_quit()
        return False
    if line.strip() == "recorder":
        reply(str(recorder.pid))
    elif line.startswith("caption ") and captions is not None:
        name, _, text = line[len("caption "):].rstrip("\n").partition("|")
        add_caption(name, text)
        reply("ok")
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
reply("ready %d" % window.get_window().get_xid())
try:
    Gtk.main()
finally:
    recorder.terminate()
    recorder.wait()
