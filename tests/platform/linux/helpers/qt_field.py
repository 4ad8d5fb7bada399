#!/usr/bin/python3
# A Qt Widgets window with one line edit, driven over stdin like gtk_field.py: "text",
# "set TEXT POSITION", "select START END", "quit". Prints "ready XID" once shown.
import sys

from PyQt6.QtCore import QSocketNotifier
from PyQt6.QtWidgets import QApplication, QLineEdit

app = QApplication(sys.argv)
edit = QLineEdit()
edit.setWindowTitle("lumavert test field")
edit.show()
edit.setFocus()


def reply(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def on_line():
    line = sys.stdin.readline()
    if not line:
        app.quit()
        return
    command, _, argument = line.rstrip("\n").partition(" ")
    if command == "text":
        reply(edit.text())
    elif command == "set":
        text, _, position = argument.rpartition(" ")
        edit.setText(text)
        edit.setCursorPosition(int(position))
        reply("ok")
    elif command == "select":
        start, _, end = argument.partition(" ")
        edit.setSelection(int(start), int(end) - int(start))
        reply("ok")
    elif command == "quit":
        app.quit()


notifier = QSocketNotifier(sys.stdin.fileno(), QSocketNotifier.Type.Read)
notifier.activated.connect(on_line)
reply("ready %d" % int(edit.winId()))
sys.exit(app.exec())
