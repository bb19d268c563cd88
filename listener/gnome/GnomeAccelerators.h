#pragma once

#include <string>
#include <vector>

#include "HotkeyCombination.h"

namespace zelvar::listener {

// The hotkey as GNOME Shell's accelerators name it ("<Control><Alt>s"): the modifiers in one
// fixed order, then the key's keysym name; a numpad key gives one accelerator with Num Lock on and
// one with it off, the first naming the hotkey. GNOME binds one key with modifiers: modifiers
// alone, or two keys besides them, are refused (kUnknownKeyName) with the reason. `hotkey` is
// the text, for that reason.
std::vector<std::string> gnomeAccelerators(const HotkeyCombination& combination,
                                           const std::string& hotkey);

}  // namespace zelvar::listener
