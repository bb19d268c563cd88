#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KeyName.h"

namespace zelvar::state {

// What a hotkey text names: its keys in the text's order, or the first name that is no key of
// the vocabulary. The one reading of a hotkey: the recorder stores only texts it reads whole, and
// the listener listens for what it reads.
struct HotkeyReading {
    std::vector<Key> keys;
    // The name that stopped the reading; "" for a key without a name.
    std::optional<std::string> unknownName;
};

HotkeyReading readHotkeyText(std::string_view text);

}  // namespace zelvar::state
