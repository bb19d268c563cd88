#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "X11KeySymbols.h"

namespace zelvar::listener {

// A snapshot of the keyboard's XKB mapping: for every keycode, its groups (layouts), each with
// the keysym of every level and the modifiers that choose that level.
class X11KeyboardMap {
public:
    struct Location {
        KeyCode keycode;
        unsigned
            levelModifiers;  // the modifier bits that choose the level typing it (Shift, AltGr)
        friend bool operator==(const Location&, const Location&) = default;
    };

    static X11KeyboardMap read(Display* display);

    // How many groups the keyboard has (at least 1).
    int groupCount() const { return groupCount_; }

    // Every keycode carrying the key in `group`, at a level that `levelChoosers` can reach; where
    // no key of that group carries it, every keycode carrying it in another group. The first
    // level of a key that carries it counts.
    std::vector<Location> locate(const X11KeyPattern& pattern, int group,
                                 unsigned levelChoosers) const;

    // A keycode whose every keysym is `keysym`, or 0.
    KeyCode keycodeTypingOnly(KeySym keysym) const;

    // The lowest keycode with no keysym at all, or 0 when every keycode is taken. (Wine gives
    // virtual keys to keycodes in ascending order until it has none left: a low one gets one.)
    KeyCode unusedKeycode() const;

private:
    struct Level {
        KeySym keysym = NoSymbol;
        std::vector<unsigned> choosers;  // each of these modifier sets selects the level
    };
    struct Key {
        std::vector<std::vector<Level>> groups;
        int outOfRange = 0;  // XkbWrapIntoRange, XkbClampIntoRange or XkbRedirectIntoRange
        int redirectTo = 0;
    };

    const std::vector<Level>* levelsOf(int keycode, int group) const;
    void locateIn(const X11KeyPattern& pattern, int group, bool anyGroup, unsigned levelChoosers,
                  std::vector<Location>& found) const;

    int minKeycode_ = 0;
    std::vector<Key> keys_;
    int groupCount_ = 1;
};

}  // namespace zelvar::listener
