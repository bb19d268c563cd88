#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "KeyName.h"

namespace zelvar::listener {

// The keysyms that a key of the shared vocabulary can carry; the key is any keycode with one of
// them. Modifiers list both sides; numpad keys list the symbol with Num Lock on and off.
std::vector<KeySym> keysymsForKey(const state::Key& key);

// The keysym that types `character`.
KeySym keysymForCharacter(char32_t character);

}  // namespace zelvar::listener
