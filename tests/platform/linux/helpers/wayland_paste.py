#!/usr/bin/python3
# A native Wayland window with one field, of the toolkit named first ("qt" or "gtk3"; "qt-x11"
# for the same Qt window under Xwayland): once it has the focus (a compositor tells only a
# focused client the clipboard) it pastes the clipboard into the field as Ctrl+V does, prints
# "pasted TEXT" and quits; "unfocused" when no focus came. "qt-field" only shows the focused
# field: it prints "focused" once it has the focus and "text TEXT" at each change, for keys sent
# from outside, until its input closes.
import os
import sys

toolkit = sys.argv[1]


def report(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


if toolkit == "qt-field":
    os.environ["QT_QPA_PLATFORM"] = "wayland"
    from PyQt6.QtCore import QSocketNotifier
    from PyQt6.QtWidgets import QApplication, QLineEdit

    app = QApplication(sys.argv)
    edit = QLineEdit()
    edit.setWindowTitle("lumavert paste target")
    app.focusWindowChanged.connect(lambda window: window is not None and report("focused"))
    edit.textChanged.connect(lambda text: report("text " + text))
    stdin = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Type.Read)
    stdin.activated.connect(lambda: sys.stdin.readline() or app.quit())
    edit.show()
    app.exec()
elif toolkit in ("qt", "qt-x11"):
    os.environ["QT_QPA_PLATFORM"] = "xcb" if toolkit == "qt-x11" else "wayland"
    from PyQt6.QtCore import QTimer
    from PyQt6.QtWidgets import QApplication, QLineEdit

    app = QApplication(sys.argv)
    edit = QLineEdit()
    edit.setWindowTitle("lumavert paste target")

    tries = [0]

    def attempt():
        edit.paste()
        tries[0] += 1
        # Under Xwayland the compositor hands the clipboard on to the X server only once an X11
        # window has the focus, a moment after it does.
        if not edit.text() and tries[0] < 50:
            QTimer.singleShot(100, attempt)
            return
        report("pasted " + edit.text())
        app.quit()

    def focused(window):
        if window is not None and tries[0] == 0:
            attempt()

    app.focusWindowChanged.connect(focused)
    edit.show()
    QTimer.singleShot(20000, lambda: (report("unfocused"), app.quit()))
    app.exec()
else:
    os.environ["GDK_BACKEND"] = "wayland"
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import GLib, Gtk

    window = Gtk.Window(title="lumavert paste target")
    entry = Gtk.Entry()
    window.add(entry)

    def pasted(_clipboard, text):
        entry.set_text(text or "")
        report("pasted " + entry.get_text())
        Gtk.main_quit()

    def focused(*_):
        if window.is_active():
            entry.get_clipboard(Gdk.SELECTION_CLIPBOARD).request_text(pasted)

    from gi.repository import Gdk

    window.connect("notify::is-active", focused)
    window.show_all()
    GLib.timeout_add(20000, lambda: (report("unfocused"), Gtk.main_quit()))
    Gtk.main()
