#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "HotkeyCombination.h"

namespace zelvar::listener {

// The hotkey as a desktop that binds one key with modifiers names it (GNOME Shell's accelerators,
// the desktop portal's shortcut triggers): each modifier held as `modifierNames` writes it (Ctrl,
// Alt, Shift, Meta, in that order), then the key's keysym name; a numpad key gives one name with
// Num Lock on and one with it off, the first naming the hotkey. Modifiers alone, or two keys
// besides them, are refused (kUnknownKeyName) with the reason, naming `desktop`; `hotkey` is the
// text, for that reason.
std::vector<std::string> oneKeyBindingNames(const HotkeyCombination& combination,
                                            const std::string& hotkey, std::string_view desktop,
                                            const std::array<const char*, 4>& modifierNames);

}  // namespace zelvar::listener
