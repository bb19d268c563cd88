#pragma once

#include <string>
#include <vector>

#include "HotkeyCombination.h"

namespace zelvar::listener {

// The hotkey as sway's bindsym names it ("Ctrl+Alt+s"): modifiers in one fixed order, then the
// keys' keysym names in sorted order, so that two texts of the same keys give the same binding.
// sway knows modifiers, not the keys that hold them: "ctrl + ctrl" is bound as Ctrl.
// A numpad key gives one keysym with Num Lock on and another with it off, and each is a binding
// of its own: the first combination names them all.
std::vector<std::string> swayKeyCombinations(const HotkeyCombination& combination);

// The sway commands that remove the bindings of these combinations.
std::string swayUnbindCommands(const std::vector<std::string>& combinations);

}  // namespace zelvar::listener
