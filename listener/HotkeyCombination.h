#pragma once

#include <string_view>
#include <vector>

#include "KeyName.h"

namespace zelvar::listener {

// The keys of a hotkey text, in the text's order.
struct HotkeyCombination {
    std::vector<state::ModifierKey> modifiers;  // repeated when both sides are held ("ctrl + ctrl")
    std::vector<state::Key> keys;               // every key that is not a modifier
};

// Throws ListenerFailure(kUnknownKeyName) for an empty text or a name outside the vocabulary.
HotkeyCombination parseHotkeyCombination(std::string_view hotkey);

}  // namespace zelvar::listener
