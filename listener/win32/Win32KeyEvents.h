#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KeyName.h"

namespace zelvar::listener {

// Which low-level key events stand for one key of a hotkey: a virtual-key code, and whether
// the event must, must not, or may carry the extended-key flag (the keypad's Enter and its
// keys with Num Lock off share their codes with other keys).
struct Win32KeyEvent {
    enum class Extended : std::uint8_t { Any, Yes, No };
    std::uint32_t virtualKey;
    Extended extended = Extended::Any;
};
using Win32KeyMatch = std::vector<Win32KeyEvent>;

bool matches(const Win32KeyMatch& match, std::uint32_t virtualKey, bool extended);

// The events of a key of the vocabulary on the current keyboard layout. Throws
// ListenerFailure(kUnknownKeyName) for a character that no key of the layout types.
Win32KeyMatch keyEventsOf(const state::Key& key);

// The virtual-key codes of both keys of a modifier.
std::vector<std::uint32_t> modifierKeys(state::ModifierKey modifier);

}  // namespace zelvar::listener
