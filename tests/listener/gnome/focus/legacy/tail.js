
function init() {
    return new TestFocus();
}
