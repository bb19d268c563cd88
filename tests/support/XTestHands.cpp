#include "XTestHands.h"

#include "OpenDisplay.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace zelvar::testing {

XTestHands::XTestHands() : display_(openTestDisplay()) {
    if (display_ == nullptr) {
        throw std::runtime_error("XTestHands: no X display");
    }
}

XTestHands::~XTestHands() {
    XCloseDisplay(display_);
}

KeyCode XTestHands::keycodeOf(KeySym keysym) const {
    const KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (keycode == 0) {
        throw std::runtime_error("XTestHands: no key for keysym " + std::to_string(keysym));
    }
    return keycode;
}

void XTestHands::press(KeySym keysym) {
    XTestFakeKeyEvent(display_, keycodeOf(keysym), True, CurrentTime);
    XFlush(display_);
}

void XTestHands::release(KeySym keysym) {
    XTestFakeKeyEvent(display_, keycodeOf(keysym), False, CurrentTime);
    XFlush(display_);
}

void XTestHands::pressTogether(const std::vector<KeySym>& keysyms) {
    for (const KeySym keysym : keysyms) {
        XTestFakeKeyEvent(display_, keycodeOf(keysym), True, CurrentTime);
    }
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) {
        XTestFakeKeyEvent(display_, keycodeOf(*it), False, CurrentTime);
    }
    sync();
}

void XTestHands::tap(KeySym keysym) {
    pressTogether({keysym});
}

void XTestHands::sync() {
    XSync(display_, False);
}

bool XTestHands::setLayout(const std::string& layout) {
    const std::string command = "setxkbmap -layout " + layout;
    const bool changed = std::system(command.c_str()) == 0;
    // A fresh connection reads the new mapping; this one never reads its notifications.
    XCloseDisplay(display_);
    display_ = openTestDisplay();
    if (display_ == nullptr) {
        throw std::runtime_error("XTestHands: lost the X display");
    }
    return changed;
}

}  // namespace zelvar::testing
