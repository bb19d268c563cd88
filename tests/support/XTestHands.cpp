/*
 * Acts as a user's hands on an X display, sending keys, pointer moves and buttons through XTest.
 * Keys are given as keysyms, turned into keycodes by keycodeOf() and sent by sendKey(), from the
 * display's own keyboard device or, when device_ is null, from XTest's. Requests wait in Xlib's
 * buffer until flushed: press() and release() do no more than that, while pressTogether() and the
 * pointer methods wait until the server has handled them. setLayout() replaces the connection and
 * with it the opened device.
 */
#include "XTestHands.h"

#include <algorithm>

#include "OpenDisplay.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace zelvar::testing {

XTestHands::XTestHands(const char* displayName, Keyboard keyboard, const char* namingDisplay)
    : displayName_(displayName != nullptr ? displayName : ""),
      display_(openTestDisplay(displayName)),
      keyboard_(keyboard) {
    if (display_ == nullptr) {
        throw std::runtime_error("XTestHands: no X display");
    }
    if (namingDisplay != nullptr && (naming_ = openTestDisplay(namingDisplay)) == nullptr) {
        throw std::runtime_error("XTestHands: no X display to name the keys");
    }
    openKeyboard();
}

XTestHands::~XTestHands() {
    if (device_ != nullptr) {
        XCloseDevice(display_, device_);
    }
    if (naming_ != nullptr) {
        XCloseDisplay(naming_);
    }
    XCloseDisplay(display_);
}

// The first keyboard of the display that is not XTest's.
void XTestHands::openKeyboard() {
    // Unless the display's own keyboard was asked for, device_ stays null, which makes sendKey()
    // use XTest's.
    if (keyboard_ != Keyboard::Display) {
        return;
    }
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    int id = -1;
    // A keyboard a listener holds apart (grabbed) floats for the while: it is still the one.
    const auto isKeyboard = [](const XIDeviceInfo& device) {
        if (device.use == XISlaveKeyboard) {
            return true;
        }
        // A floating device may be a mouse as well, so it must also have keys.
        return device.use == XIFloatingSlave &&
               std::any_of(device.classes, device.classes + device.num_classes,
                           [](const XIAnyClassInfo* info) { return info->type == XIKeyClass; });
    };
    for (int index = 0; index < count && id < 0; ++index) {
        if (isKeyboard(devices[index]) &&
            std::string(devices[index].name).find("XTEST") == std::string::npos) {
            id = devices[index].deviceid;
        }
    }
    XIFreeDeviceInfo(devices);
    device_ = id >= 0 ? XOpenDevice(display_, static_cast<XID>(id)) : nullptr;
    if (device_ == nullptr) {
        throw std::runtime_error("XTestHands: the display has no keyboard of its own");
    }
}

void XTestHands::sendKey(KeyCode keycode, bool down) {
    if (device_ != nullptr) {
        XTestFakeDeviceKeyEvent(display_, device_, keycode, down ? True : False, nullptr, 0,
                                CurrentTime);
    } else {
        XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
    }
}

// On a usual layout XK_a and XK_A give the same key, so a capital needs Shift pressed as well.
// With a naming display, its layout decides which key is meant, whatever the layout of the display
// that gets it.
KeyCode XTestHands::keycodeOf(KeySym keysym) const {
    const KeyCode keycode = XKeysymToKeycode(naming_ != nullptr ? naming_ : display_, keysym);
    if (keycode == 0) {
        throw std::runtime_error("XTestHands: no key for keysym " + std::to_string(keysym));
    }
    return keycode;
}

void XTestHands::press(KeySym keysym) {
    sendKey(keycodeOf(keysym), true);
    XFlush(display_);
}

void XTestHands::release(KeySym keysym) {
    sendKey(keycodeOf(keysym), false);
    XFlush(display_);
}

// Modifiers belong first in the list: Control, Alt, S is released as S, Alt, Control, so they are
// held for the whole of the key's press.
void XTestHands::pressTogether(const std::vector<KeySym>& keysyms) {
    for (const KeySym keysym : keysyms) {
        sendKey(keycodeOf(keysym), true);
    }
    for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) {
        sendKey(keycodeOf(*it), false);
    }
    sync();
}

void XTestHands::tap(KeySym keysym) {
    pressTogether({keysym});
}

void XTestHands::movePointer(int x, int y) {
    // Screen -1 is the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    sync();
}

void XTestHands::slidePointer(int fromX, int fromY, int toX, int toY) {
    constexpr int kSteps = 20;
    for (int step = 1; step <= kSteps; ++step) {
        // Multiplying before dividing makes the last step land exactly on the target: from 0 to
        // 50, step 1 gives 50 * 1 / 20 = 2 and step 20 gives 50.
        movePointer(fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void XTestHands::pressButton(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    sync();
}

void XTestHands::releaseButton(unsigned button) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    sync();
}

void XTestHands::click(int x, int y) {
    movePointer(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pressButton(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    releaseButton(1);
}

void XTestHands::sync() {
    XSync(display_, False);
}

void XTestHands::flush() {
    XFlush(display_);
}

// Returns whether setxkbmap succeeded, and reconnects in either case. For display ":3" and layout
// "de" it runs "setxkbmap -display :3 -layout de".
bool XTestHands::setLayout(const std::string& layout) {
    const std::string command = "setxkbmap " +
                                (displayName_.empty() ? "" : "-display " + displayName_ + " ") +
                                "-layout " + layout;
    const bool changed = std::system(command.c_str()) == 0;
    // A fresh connection reads the new mapping; this one never reads its notifications.
    if (device_ != nullptr) {
        XCloseDevice(display_, device_);
        device_ = nullptr;
    }
    XCloseDisplay(display_);
    display_ = openTestDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("XTestHands: lost the X display");
    }
    // The device handle belonged to the old connection, so the keyboard is looked up again on the
    // new one.
    openKeyboard();
    return changed;
}

}  // namespace zelvar::testing
