#pragma once

#include <string>
#include <vector>

#include "HotkeyCombination.h"

namespace zelvar::listener {

// The hotkey as the desktop portal's global shortcuts name their triggers ("CTRL+ALT+s", after
// the shortcuts specification): the modifiers in one fixed order, then the key's keysym name; a
// numpad key gives one trigger with Num Lock on and one with it off, the first naming the hotkey.
// Plasma binds one key with modifiers: modifiers alone, or two keys besides them, are refused
// (kUnknownKeyName) with the reason. `hotkey` is the text, for that reason.
std::vector<std::string> plasmaShortcutTriggers(const HotkeyCombination& combination,
                                                const std::string& hotkey);

}  // namespace zelvar::listener
