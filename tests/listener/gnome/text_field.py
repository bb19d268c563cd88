#!/usr/bin/python3
# The focused application of the GNOME tests: a GTK 4 window with one text field, which prints
# "text …" each time the field's text changes.
import sys

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def activate(application):
    window = Gtk.ApplicationWindow(application=application, title="zelvar text field")
    entry = Gtk.Entry()
    window.set_child(entry)
    entry.connect("changed", lambda field: say("text " + field.get_text()))
    window.present()
    entry.grab_focus()


application = Gtk.Application(application_id="org.zelvar.hotkey.TestField")
application.connect("activate", activate)
sys.exit(application.run([]))
