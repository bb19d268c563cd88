#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "KeyName.h"

namespace zelvar::listener {

// Which modifier bits the current keyboard mapping gives to each modifier and lock key.
struct X11ModifierMasks {
    unsigned ctrl = ControlMask;
    unsigned shift = ShiftMask;
    unsigned alt = 0;
    unsigned meta = 0;
    unsigned locks = LockMask;  // Caps Lock, Num Lock and Scroll Lock: ignored when matching
    unsigned levelThree = 0;    // AltGr's bit: with it a key types its third level
    std::vector<KeyCode> shiftingKeycodes;    // every keycode that sets a bit other than a lock's
    std::vector<KeyCode> menuKeycodes;        // the Alt and Super keys: alone, they open menus
    std::vector<KeyCode> levelThreeKeycodes;  // the keys that set levelThree and no other bit

    unsigned maskOf(state::ModifierKey modifier) const;

    static X11ModifierMasks read(Display* display);
};

}  // namespace zelvar::listener
