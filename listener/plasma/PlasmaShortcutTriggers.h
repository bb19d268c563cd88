#pragma once

#include <string>
#include <vector>

#include "HotkeyCombination.h"

namespace zelvar::listener {

// The hotkey as the desktop portal's global shortcuts name their triggers ("CTRL+ALT+s", in
// freedesktop.org's shortcut format), as oneKeyBindingNames() makes them; refused, it names Plasma.
std::vector<std::string> plasmaShortcutTriggers(const HotkeyCombination& combination,
                                                const std::string& hotkey);

}  // namespace zelvar::listener
