/*
 * Installs passive key grabs for a hotkey and settles what happens to each press they catch.
 * grab() replaces the earlier set and match() finds the entry behind a press. decide() must
 * follow, since the keyboard stays frozen until then.
 */
#include "X11HotkeyGrabs.h"

#include "X11ErrorTrap.h"

namespace zelvar::listener {
namespace {

// Every subset of the set bits of `mask`, the empty one included.
std::vector<unsigned> subsetsOf(unsigned mask) {
    std::vector<unsigned> subsets;
    unsigned subset = 0;
    do {
        subsets.push_back(subset);
        // Steps to the next subset by borrowing through the bits outside the mask: for mask 10 the
        // values are 0, 2, 8, 10, then 0 again, which ends the loop.
        subset = (subset - mask) & mask;
    } while (subset != 0);
    return subsets;
}

}  // namespace

bool X11HotkeyGrabs::grab(std::vector<Grab> grabs, unsigned lockMask) {
    release();
    grabs_ = std::move(grabs);
    lockMask_ = lockMask;
    X11ErrorTrap trap(display_);
    for (const Grab& grab : grabs_) {
        for (const unsigned locks : subsetsOf(lockMask_ & ~grab.modifiers)) {
            XGrabKey(display_, grab.keycode, grab.modifiers | locks, root_, False, GrabModeAsync,
                     GrabModeSync);
        }
    }
    if (trap.syncAndCheck(BadAccess)) {
        // Some of the grabs may have succeeded before the refusal; this undoes them.
        release();
        return false;
    }
    return true;
}

void X11HotkeyGrabs::release() {
    X11ErrorTrap trap(display_);
    for (const Grab& grab : grabs_) {
        for (const unsigned locks : subsetsOf(lockMask_ & ~grab.modifiers)) {
            XUngrabKey(display_, grab.keycode, grab.modifiers | locks, root_);
        }
    }
    grabs_.clear();
}

const X11HotkeyGrabs::Grab* X11HotkeyGrabs::match(KeyCode keycode, unsigned state) const {
    for (const Grab& grab : grabs_) {
        // Drops lock bits the grab does not ask for, and the mouse button bits above 0xFF. With
        // Control (4) grabbed and Caps Lock (2) on, state 6 becomes 4 and matches.
        const unsigned relevant = state & ~(lockMask_ & ~grab.modifiers) & 0xFF;
        if (grab.keycode == keycode && relevant == grab.modifiers) {
            return &grab;
        }
    }
    return nullptr;
}

void X11HotkeyGrabs::decide(bool keep, Time time) {
    XAllowEvents(display_, keep ? AsyncKeyboard : ReplayKeyboard, time);
    // Flushed at once, as the keyboard may be frozen until the server reads this.
    XFlush(display_);
}

}  // namespace zelvar::listener
