#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KeyName.h"

namespace zelvar::listener {

// The keysym names a desktop that binds keys by keysym (sway, GNOME Shell) matches `key` by: a
// character key's own, a named key's first, and a numpad key's with and without Num Lock, that
// one first. Throws ListenerFailure(kUnknownKeyName), naming `desktop`, for a key with no keysym.
std::vector<std::string> xkbKeysymNames(const state::Key& key, std::string_view desktop);

}  // namespace zelvar::listener
