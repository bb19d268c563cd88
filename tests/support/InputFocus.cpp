/*
 * Polls a window until the X server itself reports it as the focus. A round counts only if the
 * window is viewable and the focus, requested and then read back, is that window. X protocol
 * errors are ignored meanwhile.
 */
#include "InputFocus.h"

#include "Eventually.h"

namespace zelvar::testing {

namespace {

int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

bool hasFocus(Display* display, Window window) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == window;
}

}  // namespace

bool giveInputFocus(Display* display, Window window, std::chrono::milliseconds timeout) {
    // The window may still go away or be unmapped between the look and the request.
    XSync(display, False);
    // The error handler belongs to the whole process, and Xlib's default one exits. The sync
    // before the swap leaves errors of earlier requests to the earlier handler; the one before the
    // restore keeps this function's own errors from reaching it.
    const auto previous = XSetErrorHandler(ignoreXError);
    const bool focused = eventually(
        [&] {
            if (!isViewable(display, window)) {
                return false;
            }
            XRaiseWindow(display, window);
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
            return hasFocus(display, window);
        },
        timeout, std::chrono::milliseconds(50));
    XSync(display, False);
    XSetErrorHandler(previous);
    return focused;
}

}  // namespace zelvar::testing
