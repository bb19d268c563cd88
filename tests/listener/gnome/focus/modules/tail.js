
export default class TestFocusExtension extends Extension {
    enable() {
        this._focus = new TestFocus();
        this._focus.enable();
    }

    disable() {
        this._focus.disable();
        this._focus = null;
    }
}
