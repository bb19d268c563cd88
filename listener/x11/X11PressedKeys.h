#pragma once

#include <X11/Xlib.h>

namespace zelvar::listener {

// Which keys the server holds down right now.
struct X11PressedKeys {
    char bits[32] = {};

    static X11PressedKeys query(Display* display) {
        X11PressedKeys keys;
        XQueryKeymap(display, keys.bits);
        return keys;
    }

    bool contains(KeyCode keycode) const { return (bits[keycode / 8] & (1 << (keycode % 8))) != 0; }
};

}  // namespace zelvar::listener
