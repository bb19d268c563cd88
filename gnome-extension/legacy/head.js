// GNOME Shell 43 and 44 load an extension as a script with the legacy imports.
/* exported init */
const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;
