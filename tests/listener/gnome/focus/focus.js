// For the tests' headless GNOME sessions, where no one clicks: the overview, which GNOME shows as
// it starts, is left as soon as it is shown, and the newest window gets the focus once it is
// shown and again once the overview has gone. The X display of its XWayland and the file of its
// authorisation are written to x11-display and x11-authority in the runtime folder, for the
// tests' X11 programs. Once the shell has started up and no overview is shown, it writes
// "settled" there: keys sent before may go to the overview, which a busy machine shows late. The
// overview is never hidden while the shell starts up: its start-up animation is the overview's,
// and hidden in the middle of it the start-up never ends (seen on GNOME 48).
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
        this._overviewShown = Main.overview.connect('shown', () => this._leaveOverview());
        const runtime = GLib.get_user_runtime_dir();
        const authority = GLib.getenv('XAUTHORITY');
        if (authority)
            GLib.file_set_contents(`${runtime}/x11-authority`, authority);
        const display = GLib.getenv('DISPLAY');
        if (display)
            GLib.file_set_contents(`${runtime}/x11-display`, display);
        this._overviewHidden = Main.overview.connect('hidden', () => this._focusNewest());
        this._leaveOverview();
        // No one signal tells it: the overview may come after the start-up, and a hide asked
        // for while it is still coming is not done. So it looks again until both are over.
        this._settling = GLib.timeout_add(GLib.PRIORITY_DEFAULT, 100, () => {
            if (Main.layoutManager._startingUp || Main.overview.animationInProgress)
                return GLib.SOURCE_CONTINUE;
            if (Main.overview.visible) {
                Main.overview.hide();
                return GLib.SOURCE_CONTINUE;
            }
            GLib.file_set_contents(`${GLib.get_user_runtime_dir()}/settled`, 'settled');
            this._settling = 0;
            return GLib.SOURCE_REMOVE;
        });
    }

    disable() {
        global.display.disconnect(this._created);
        Main.overview.disconnect(this._overviewShown);
        Main.overview.disconnect(this._overviewHidden);
        if (this._settling)
            GLib.source_remove(this._settling);
    }

    _leaveOverview() {
        if (!Main.layoutManager._startingUp)
            Main.overview.hide();
    }

    _focusNewest() {
        if (Main.overview.visible) {
            this._leaveOverview();
            return;
        }
        if (this._newest)
            Main.activateWindow(this._newest);
    }
}
