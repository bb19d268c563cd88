#pragma once

#include <vector>

#include "HotkeyCombination.h"
#include "KeyName.h"

namespace zelvar::listener {

// A key whose press completes the combination, given what must be held at that moment.
struct HotkeyTrigger {
    struct HeldKey {
        state::Key key;
        int count = 1;  // how many physical keys of that name (both Control keys: 2)
        friend bool operator==(const HeldKey&, const HeldKey&) = default;
    };

    state::Key key;
    std::vector<state::ModifierKey> modifiers;  // exactly these must be active, each once
    std::vector<HeldKey> held;                  // further keys that must be down

    friend bool operator==(const HotkeyTrigger&, const HotkeyTrigger&) = default;
};

// Any of a combination's keys may be pressed last, except that a modifier completes it only when
// the combination has no other keys: "ctrl + a" fires on A, "ctrl + shift" on either modifier.
std::vector<HotkeyTrigger> planHotkeyTriggers(const HotkeyCombination& combination);

}  // namespace zelvar::listener
