/* exported init */
const Main = imports.ui.main;

