
class ZelvarHotkeyExtension {
    enable() {
        this._service = new HotkeyService();
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}

function init() {
    return new ZelvarHotkeyExtension();
}
