/* exported init */
const {GLib} = imports.gi;
const Main = imports.ui.main;

