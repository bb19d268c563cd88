#!/usr/bin/python3
# remote_keys.py FIFO: a person's keyboard in a GNOME session, through Mutter's remote desktop
# service. Reads lines of key events from the named pipe FIFO ("press:29 release:29", evdev key
# codes), sends each line's events in order and with no pause, and answers "sent N" for the Nth
# line once Mutter has taken it. Prints "ready" once its session runs.
import sys

from gi.repository import Gio, GLib

BUS = Gio.bus_get_sync(Gio.BusType.SESSION, None)
SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"


def call(path, interface, method, arguments=None, reply=None):
    return BUS.call_sync(SERVICE, path, interface, method, arguments,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE,
                         10000, None)


def events(line):
    for word in line.split():
        kind, _, code = word.partition(":")
        if kind not in ("press", "release") or not code.isdigit():
            raise ValueError("not a key event: " + word)
        yield int(code), kind == "press"


session = call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession", None,
               "(o)").unpack()[0]
call(session, SESSION, "Start")
print("ready", flush=True)
sent = 0
with open(sys.argv[1], encoding="utf-8") as fifo:
    for line in fifo:
        for code, pressed in events(line):
            call(session, SESSION, "NotifyKeyboardKeycode", GLib.Variant("(ub)", (code, pressed)))
        sent += 1
        print("sent %d" % sent, flush=True)
call(session, SESSION, "Stop")
