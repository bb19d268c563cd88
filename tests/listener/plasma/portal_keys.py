#!/usr/bin/python3
# portal_keys.py FIFO: a person's keyboard in a Plasma session, through the desktop portal's
# remote desktop (allowed beforehand in the permission store, as a user allows it once). Reads
# lines of key events from the named pipe FIFO ("press:29 release:29", evdev key codes), sends each
# line's events in order and with no pause, and answers "sent N" for the Nth line once the portal
# has taken it. Prints "ready" once its session runs.
import sys

from gi.repository import Gio, GLib

BUS = Gio.bus_get_sync(Gio.BusType.SESSION, None)
PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
REMOTE_DESKTOP = "org.freedesktop.portal.RemoteDesktop"
SENDER = BUS.get_unique_name()[1:].replace(".", "_")
tokens = 0


def request(method, arguments, options):
    """Calls a portal method that answers through a Request, and returns its results."""
    global tokens
    tokens += 1
    token = "keys%d" % tokens
    path = "%s/request/%s/%s" % (PATH, SENDER, token)
    answer = {}
    loop = GLib.MainLoop()

    def on_response(_bus, _sender, _path, _interface, _signal, parameters):
        answer["code"], answer["results"] = parameters.unpack()
        loop.quit()

    subscription = BUS.signal_subscribe(PORTAL, "org.freedesktop.portal.Request", "Response",
                                        path, None, Gio.DBusSignalFlags.NONE, on_response)
    options = dict(options, handle_token=GLib.Variant("s", token))
    BUS.call_sync(PORTAL, PATH, REMOTE_DESKTOP, method,
                  GLib.Variant("(%sa{sv})" % arguments[0], arguments[1] + (options,)),
                  None, Gio.DBusCallFlags.NONE, 30000, None)
    GLib.timeout_add_seconds(30, loop.quit)
    loop.run()
    BUS.signal_unsubscribe(subscription)
    if answer.get("code") != 0:
        raise SystemExit("the portal refused %s: %s" % (method, answer))
    return answer["results"]


def events(line):
    for word in line.split():
        kind, _, code = word.partition(":")
        if kind not in ("press", "release") or not code.isdigit():
            raise ValueError("not a key event: " + word)
        yield int(code), kind == "press"


session = request("CreateSession", ("", ()),
                  {"session_handle_token": GLib.Variant("s", "keys")})["session_handle"]
request("SelectDevices", ("o", (session,)), {"types": GLib.Variant("u", 1)})
request("Start", ("os", (session, "")), {})
print("ready", flush=True)
sent = 0
with open(sys.argv[1], encoding="utf-8") as fifo:
    for line in fifo:
        for code, pressed in events(line):
            BUS.call_sync(PORTAL, PATH, REMOTE_DESKTOP, "NotifyKeyboardKeycode",
                          GLib.Variant("(oa{sv}iu)", (session, {}, code, 1 if pressed else 0)),
                          None, Gio.DBusCallFlags.NONE, 10000, None)
        sent += 1
        print("sent %d" % sent, flush=True)
