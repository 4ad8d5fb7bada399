#!/usr/bin/python3
# A stand-in NetworkManager on a bus of its own (argv[1]): "online" or "offline" on stdin turns
# its state, as the real one reports a link that comes and goes.
import sys
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
IFACE = 'org.freedesktop.NetworkManager'
PATH = '/org/freedesktop/NetworkManager'


class NM(dbus.service.Object):
    def __init__(self, online):
        super().__init__(bus, PATH)
        self.props = {}
        self.apply(online)

    def apply(self, online):
        self.props.update({
            'State': dbus.UInt32(70 if online else 20),
            'Connectivity': dbus.UInt32(4 if online else 1),
            'PrimaryConnection': dbus.ObjectPath('/'),
            'PrimaryConnectionType': dbus.String(''),
            'Metered': dbus.UInt32(4),
        })

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        return self.props[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='s', out_signature='a{sv}')
    def GetAll(self, interface):
        return self.props

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature='sa{sv}as')
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    @dbus.service.signal(IFACE, signature='u')
    def StateChanged(self, state):
        pass

    def flip(self, online):
        self.apply(online)
        self.PropertiesChanged(IFACE, {k: self.props[k] for k in ('State', 'Connectivity')}, [])
        self.StateChanged(self.props['State'])


name = dbus.service.BusName(IFACE, bus)
nm = NM(sys.argv[2] == 'online' if len(sys.argv) > 2 else False)


def on_input(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    nm.flip(line.strip() == 'online')
    print('state', line.strip(), flush=True)
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
print('ready', flush=True)
loop = GLib.MainLoop()
loop.run()
