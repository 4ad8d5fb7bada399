#!/usr/bin/python3
# An application on the AT-SPI bus with no toolkit under it, built to fail as real ones did:
#   --strict  a focused entry whose Text answers GetText(0, -1) with "" (as GTK 4.8 does), and
#             which dies on an InsertText length of -1 (as ATK bridges that throw bad_alloc do)
#             and on any offset past its text; lengths are UTF-8 bytes, as ATK counts them.
#   --sheet   a table of 2^31 - 1 cells that manages its descendants: listing its children spins
#             (as an application building every cell does); the selected cell holds the focus.
#             Before it a list of three rows that manages its descendants too.
#   --qt5     five containers marked focused above the focused text view, as Qt 5 marks the
#             widgets whose focus proxy holds the focus; the first is a filler. Before them a side
#             panel's tab marked focused too, with nothing below it, as in Kate's window.
#   --wide    twenty thousand panels and nothing focused: a walk must stop of itself.
#   --deaf    the strict entry, answering true to InsertText and DeleteText and changing nothing,
#             while its caret and selection move when told (as Firefox's fields do).
# Driven over stdin: "text" (the entry's text), "set TEXT" (the text, the caret after it),
# "select START END" (a selection, the caret at its end), "selection" (it, as "START END"),
# "focus PATH" (the element's focus event, as a toolkit sends it; --qt5 names its toolkit Qt),
# "listed" (how many times the sheet's children were asked for), "looked" (how many elements
# were asked for their states), "quit". Prints "ready standin"
# once on the bus; every answer is one line.
import os
import sys
import time

import dbus
import dbus.lowlevel
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
mode = next((a[2:] for a in sys.argv[1:] if a.startswith("--")), "strict")

ACCESSIBLE = "org.a11y.atspi.Accessible"
TEXT = "org.a11y.atspi.Text"
EDITABLE = "org.a11y.atspi.EditableText"
SELECTION = "org.a11y.atspi.Selection"
APPLICATION = "org.a11y.atspi.Application"
PROPERTIES = "org.freedesktop.DBus.Properties"
ROOT = "/org/a11y/atspi/accessible/root"
NULL = "/org/a11y/atspi/null"

# AT-SPI's state bits.
ACTIVE, EDITABLE_STATE, ENABLED, FOCUSABLE, FOCUSED = 1, 7, 8, 11, 12
SENSITIVE, SHOWING, SINGLE_LINE, VISIBLE, MANAGES_DESCENDANTS = 24, 25, 26, 30, 31
ON_SCREEN = {SHOWING, VISIBLE, ENABLED, SENSITIVE}


class Node:
    def __init__(self, path, role, states, interfaces=(), children=()):
        self.path = path
        self.role = role
        self.states = set(states) | ON_SCREEN
        self.interfaces = [ACCESSIBLE] + list(interfaces)
        self.children = list(children)
        self.parent = None
        for child in self.children:
            child.parent = self


text = ""
caret = 0
# The selected range, when one is.
chosen = None
listed = 0
looked = 0
field = Node("/standin/field", "entry", {FOCUSABLE, FOCUSED, EDITABLE_STATE, SINGLE_LINE},
             [TEXT, EDITABLE])
sheet = None
if mode == "sheet":
    field.role = "table cell"
    sheet = Node("/standin/sheet", "table", {FOCUSABLE, MANAGES_DESCENDANTS}, [SELECTION])
    rows = [Node("/standin/row%d" % i, "list item", set()) for i in range(3)]
    content = [Node("/standin/list", "list", {MANAGES_DESCENDANTS}, [SELECTION], rows), sheet]
elif mode == "qt5":
    inner = field
    inner.role = "text"
    for depth in range(5, 0, -1):
        inner = Node("/standin/box%d" % depth, "filler" if depth == 1 else "panel",
                     {FOCUSABLE, FOCUSED}, [], [inner])
    # A label and a side panel's tab before it in tree order, as Kate's window has.
    tab = Node("/standin/tab", "page tab", {FOCUSABLE, FOCUSED})
    panel = Node("/standin/panel", "page tab list", set(), [], [tab])
    content = [Node("/standin/label", "label", set(), [TEXT]), panel, inner]
elif mode == "wide":
    content = [Node("/standin/panel%d" % i, "panel", set()) for i in range(20000)]
else:
    content = [field]
frame = Node("/standin/frame", "frame", {ACTIVE}, [], content)
root = Node(ROOT, "application", set(), [APPLICATION], [frame])
nodes = {}


def index(node):
    nodes[node.path] = node
    for child in node.children:
        index(child)


index(root)
nodes[field.path] = field
if sheet is not None:
    field.parent = sheet

address = dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
    dbus_interface="org.a11y.Bus")
bus = dbus.bus.BusConnection(address)
me = bus.get_unique_name()


def reference(node):
    return dbus.Struct((me if node else "", dbus.ObjectPath(node.path if node else NULL)),
                       signature="so")


def die(why):
    sys.stderr.write("atspi_standin: %s\n" % why)
    sys.stderr.flush()
    os._exit(3)


def state_words(node):
    bits = 0
    for state in node.states:
        bits |= 1 << state
    return dbus.Array([dbus.UInt32(bits & 0xFFFFFFFF), dbus.UInt32(bits >> 32)], signature="u")


def offset(value):
    value = int(value)
    if value < 0 or value > len(text):
        die("offset %d outside a text of %d characters" % (value, len(text)))
    return value


def prop(node, interface, name):
    global caret
    if interface == ACCESSIBLE:
        if name == "Name":
            return dbus.String("stand-in " + node.role)
        if name == "Description":
            return dbus.String("")
        if name == "Parent":
            return reference(node.parent)
        if name == "ChildCount":
            return dbus.Int32(2**31 - 1 if node is sheet else len(node.children))
    if interface == APPLICATION and name == "ToolkitName":
        return dbus.String("Qt" if mode == "qt5" else "stand-in")
    if interface == TEXT and node is field:
        if name == "CharacterCount":
            return dbus.Int32(len(text))
        if name == "CaretOffset":
            return dbus.Int32(caret)
    if interface == TEXT and TEXT in node.interfaces:
        if name == "CharacterCount":
            return dbus.Int32(5)
        if name == "CaretOffset":
            return dbus.Int32(0)
    return None


def answer(node, interface, member, args):
    global text, caret, chosen, listed, looked
    if interface == PROPERTIES and member == "Get":
        value = prop(node, str(args[0]), str(args[1]))
        return None if value is None else ([value], "v")
    if interface == ACCESSIBLE:
        if member == "GetChildren":
            if node is sheet:
                listed += 1
                # Builds every cell: busy for a long while, then out of memory.
                deadline = time.monotonic() + 20
                while time.monotonic() < deadline:
                    pass
                return None
            return [dbus.Array([reference(c) for c in node.children], signature="(so)")], "a(so)"
        if member == "GetState":
            looked += 1
            return [state_words(node)], "au"
        if member == "GetRoleName":
            return [dbus.String(node.role)], "s"
        if member == "GetInterfaces":
            return [dbus.Array(node.interfaces, signature="s")], "as"
        if member == "GetIndexInParent":
            siblings = node.parent.children if node.parent else []
            return [dbus.Int32(siblings.index(node) if node in siblings else 0)], "i"
    if interface == SELECTION and node is sheet:
        if member == "GetSelectedChild":
            return [reference(field)], "(so)"
        if member == "GetNSelectedChildren":
            return [dbus.Int32(1)], "i"
    if interface == TEXT and node is field:
        if member == "GetText":
            start, end = int(args[0]), int(args[1])
            if end == -1:
                return [dbus.String("")], "s"
            return [dbus.String(text[offset(start):offset(end)])], "s"
        if member == "GetNSelections":
            return [dbus.Int32(1 if chosen else 0)], "i"
        if member == "GetSelection":
            start, end = chosen if chosen else (caret, caret)
            return [dbus.Int32(start), dbus.Int32(end)], "ii"
        if member == "SetCaretOffset":
            caret = offset(args[0])
            chosen = None
            return [dbus.Boolean(True)], "b"
    if interface == EDITABLE and node is field and mode == "deaf":
        if member in ("InsertText", "DeleteText"):
            return [dbus.Boolean(True)], "b"
    if interface == EDITABLE and node is field:
        chosen = None
        if member == "InsertText":
            position, inserted, length = offset(args[0]), str(args[1]), int(args[2])
            if length < 0:
                die("InsertText length %d" % length)
            encoded = inserted.encode("utf-8")
            if length > len(encoded):
                die("InsertText length %d past a text of %d bytes" % (length, len(encoded)))
            inserted = encoded[:length].decode("utf-8", errors="strict")
            text = text[:position] + inserted + text[position:]
            caret = position + len(inserted)
            return [dbus.Boolean(True)], "b"
        if member == "DeleteText":
            start, end = offset(args[0]), offset(args[1])
            text = text[:start] + text[end:]
            caret = start
            return [dbus.Boolean(True)], "b"
        if member == "SetTextContents":
            text = str(args[0])
            caret = len(text)
            return [dbus.Boolean(True)], "b"
    return None


def on_message(connection, message):
    if message.get_type() != 1:  # a method call
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
    node = nodes.get(message.get_path())
    if node is None:
        return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED
    result = answer(node, message.get_interface(), message.get_member(), message.get_args_list())
    if result is None:
        reply = dbus.lowlevel.ErrorMessage(message, "org.freedesktop.DBus.Error.UnknownMethod",
                                           "not answered by the stand-in")
    else:
        values, signature = result
        reply = dbus.lowlevel.MethodReturnMessage(message)
        if signature == "v":
            reply.append(values[0], signature="v")
        else:
            reply.append(signature=signature, *values)
    connection.send_message(reply)
    return dbus.lowlevel.HANDLER_RESULT_HANDLED


bus.add_message_filter(on_message)
registry = bus.get_object("org.a11y.atspi.Registry", ROOT)
registry.Embed(reference(root), dbus_interface="org.a11y.atspi.Socket")
loop = GLib.MainLoop()


def reply_line(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def on_line(source, condition):
    global text, caret, chosen
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    command, _, argument = line.rstrip("\n").partition(" ")
    if command == "text":
        reply_line(text)
    elif command == "set":
        text = argument
        caret = len(text)
        chosen = None
        reply_line("ok")
    elif command == "select":
        start, end = (int(word) for word in argument.split())
        chosen = (start, end)
        caret = end
        reply_line("ok")
    elif command == "selection":
        start, end = chosen if chosen else (caret, caret)
        reply_line("%d %d" % (start, end))
    elif command == "focus":
        # The element gained the focus, as a toolkit's event tells it.
        event = dbus.lowlevel.SignalMessage(argument, "org.a11y.atspi.Event.Object", "StateChanged")
        event.append("focused", dbus.Int32(1), dbus.Int32(0), dbus.Int32(0, variant_level=1),
                     dbus.Dictionary({}, signature="sv"), signature="siiva{sv}")
        bus.send_message(event)
        reply_line("ok")
    elif command == "listed":
        reply_line(str(listed))
    elif command == "looked":
        reply_line(str(looked))
    elif command == "quit":
        loop.quit()
        return False
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
reply_line("ready standin")
loop.run()
