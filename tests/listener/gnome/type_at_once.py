#!/usr/bin/python3
# type_at_once.py TEXT...: asks Zelvar Hotkey's GNOME Shell extension to type each TEXT, every
# call sent before any answer has come, as the presses of a listener that was held up come. Exits
# 0 once every answer is "typed"; else prints the answers and exits 1.
import sys

from gi.repository import Gio, GLib

BUS = Gio.bus_get_sync(Gio.BusType.SESSION, None)
LOOP = GLib.MainLoop()
answers = {}


def answered(index):
    def take(connection, result):
        try:
            answers[index] = connection.call_finish(result).unpack()[0]
        except GLib.Error as error:
            answers[index] = error.message
        if len(answers) == len(sys.argv) - 1:
            LOOP.quit()
    return take


for index, text in enumerate(sys.argv[1:]):
    BUS.call("org.gnome.Shell", "/org/zelvar/hotkey/Shell", "org.zelvar.hotkey.Shell", "Type",
             GLib.Variant("(s)", (text,)), GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE,
             10000, None, answered(index))
LOOP.run()
if any(answer != "typed" for answer in answers.values()):
    print(answers)
    sys.exit(1)
