#include "X11KeyboardMap.h"

#include <algorithm>

namespace zelvar::listener {

X11KeyboardMap X11KeyboardMap::read(Display* display) {
    X11KeyboardMap map;
    XDisplayKeycodes(display, &map.minKeycode_, &map.maxKeycode_);
    const int count = map.maxKeycode_ - map.minKeycode_ + 1;
    KeySym* keysyms = XGetKeyboardMapping(display, static_cast<KeyCode>(map.minKeycode_), count,
                                          &map.keysymsPerKeycode_);
    if (keysyms != nullptr) {
        map.keysyms_.assign(keysyms, keysyms + count * map.keysymsPerKeycode_);
        XFree(keysyms);
    } else {
        map.keysymsPerKeycode_ = 0;
    }
    return map;
}

KeySym X11KeyboardMap::at(int keycode, int column) const {
    if (column >= keysymsPerKeycode_) {
        return NoSymbol;
    }
    return keysyms_[static_cast<std::size_t>((keycode - minKeycode_) * keysymsPerKeycode_ +
                                             column)];
}

std::vector<X11KeyboardMap::Location> X11KeyboardMap::locate(const X11KeyPattern& pattern) const {
    const auto matches = [&](KeySym candidate) { return pattern.matches(candidate); };
    std::vector<Location> found;
    for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
        if (matches(at(keycode, 0))) {
            found.push_back({static_cast<KeyCode>(keycode), false});
        } else if (matches(at(keycode, 1))) {
            found.push_back({static_cast<KeyCode>(keycode), true});
        }
    }
    if (!found.empty()) {
        return found;
    }
    for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
        for (int column = 2; column < keysymsPerKeycode_; ++column) {
            if (matches(at(keycode, column))) {
                found.push_back({static_cast<KeyCode>(keycode), false});
                break;
            }
        }
    }
    return found;
}

KeyCode X11KeyboardMap::keycodeTypingOnly(KeySym keysym) const {
    for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
        bool any = false;
        bool onlyThis = true;
        for (int column = 0; column < keysymsPerKeycode_; ++column) {
            const KeySym candidate = at(keycode, column);
            any = any || candidate == keysym;
            onlyThis = onlyThis && (candidate == keysym || candidate == NoSymbol);
        }
        if (any && onlyThis) {
            return static_cast<KeyCode>(keycode);
        }
    }
    return 0;
}

KeyCode X11KeyboardMap::unusedKeycode() const {
    for (int keycode = maxKeycode_; keycode >= minKeycode_; --keycode) {
        bool empty = true;
        for (int column = 0; column < keysymsPerKeycode_; ++column) {
            empty = empty && at(keycode, column) == NoSymbol;
        }
        if (empty) {
            return static_cast<KeyCode>(keycode);
        }
    }
    return 0;
}

}  // namespace zelvar::listener
