#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "X11KeySymbols.h"

namespace zelvar::listener {

// A snapshot of the core keyboard mapping: which keysyms each keycode carries.
class X11KeyboardMap {
public:
    struct Location {
        KeyCode keycode;
        bool needsShift;  // found only on the shifted level of the first group
    };

    static X11KeyboardMap read(Display* display);

    // Every keycode carrying the key in the first group, or in any group as a fallback.
    std::vector<Location> locate(const X11KeyPattern& pattern) const;

    // A keycode whose every keysym is `keysym`, or 0.
    KeyCode keycodeTypingOnly(KeySym keysym) const;

    // The highest keycode with no keysym at all, or 0 when every keycode is taken.
    KeyCode unusedKeycode() const;

private:
    KeySym at(int keycode, int column) const;

    int minKeycode_ = 0;
    int maxKeycode_ = 0;
    int keysymsPerKeycode_ = 0;
    std::vector<KeySym> keysyms_;
};

}  // namespace zelvar::listener
