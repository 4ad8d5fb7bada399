#!/usr/bin/python3
# A browser's meeting window standing in for a call: a GTK 3 window named by the program name
# and title given ("call_window.py chromium 'Meet - abc-defg-hij'"), whose child records from
# the default microphone under the program's application id, as a browser's audio process
# does. Prints "ready XID" once shown; "quit" ends both.
import os
import subprocess
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Gtk  # noqa: E402,F401

program, title = sys.argv[1], sys.argv[2]
GLib.set_prgname(program)
window = Gtk.Window(title=title)
window.set_default_size(320, 200)
window.show_all()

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
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
reply("ready %d" % window.get_window().get_xid())
try:
    Gtk.main()
finally:
    recorder.terminate()
    recorder.wait()
