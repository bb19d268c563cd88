// For the tests' headless GNOME sessions, where no one clicks: the overview that GNOME starts in
// is left, and each new window gets the focus once it is shown.
/* exported init */
const Main = imports.ui.main;

class TestFocus {
    enable() {
        this._shown = global.display.connect('window-created', (_display, window) => {
            log(`test-focus: window created ${window.get_title()}`);
            const id = window.connect('shown', () => {
                window.disconnect(id);
                Main.overview.hide();
                Main.activateWindow(window);
                log(`test-focus: activated ${window.get_title()} ${window.has_focus()}`);
            });
        });
        Main.overview.hide();
    }

    disable() {
        global.display.disconnect(this._shown);
    }
}

function init() {
    return new TestFocus();
}
