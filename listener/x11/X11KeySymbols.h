#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "KeyName.h"

namespace zelvar::listener {

// What a keycode must carry to be a key of the shared vocabulary. Named keys and modifiers are
// known keysyms (both sides; numpad keys with Num Lock on and off); a character key is any keysym
// that types the character in either case, whether the layout uses a Unicode or a legacy keysym.
struct X11KeyPattern {
    std::vector<KeySym> keysyms;
    std::vector<char32_t> characters;

    bool matches(KeySym keysym) const;
};

X11KeyPattern keyPatternFor(const state::Key& key);

// The keysym that types `character`: the layouts' own where there is one, else a Unicode one.
KeySym keysymForCharacter(char32_t character);

}  // namespace zelvar::listener
