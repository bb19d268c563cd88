// For the tests' headless GNOME sessions, where no one clicks: the overview, which GNOME shows as
// it starts, is left as soon as it is shown, and the newest window gets the focus once it is
// shown and again once the overview has gone. The X display of its XWayland and the file of its
// authorisation are written to x11-display and x11-authority in the runtime folder, for the
// tests' X11 programs.
class TestFocus {
    enable() {
        this._newest = null;
        this._created = global.display.connect('window-created', (_display, window) => {
            const id = window.connect('shown', () => {
                window.disconnect(id);
                this._newest = window;
                this._focusNewest();
            });
        });
        this._overviewShown = Main.overview.connect('shown', () => Main.overview.hide());
        const runtime = GLib.get_user_runtime_dir();
        const authority = GLib.getenv('XAUTHORITY');
        if (authority)
            GLib.file_set_contents(`${runtime}/x11-authority`, authority);
        const display = GLib.getenv('DISPLAY');
        if (display)
            GLib.file_set_contents(`${runtime}/x11-display`, display);
        this._overviewHidden = Main.overview.connect('hidden', () => this._focusNewest());
        Main.overview.hide();
    }

    disable() {
        global.display.disconnect(this._created);
        Main.overview.disconnect(this._overviewShown);
        Main.overview.disconnect(this._overviewHidden);
    }

    _focusNewest() {
        if (Main.overview.visible) {
            Main.overview.hide();
            return;
        }
        if (this._newest)
            Main.activateWindow(this._newest);
    }
}
