#pragma once

#include <optional>
#include <string>

namespace zelvar::listener {

// What listeners tell each other through sway's ticks, which every subscribed client gets in the
// order sway took them. A bindsym of keys already bound replaces that binding without a word, so
// a newer listener says when it takes keys, when it listens on them, and when it lets them go.
struct SwayHandoverTick {
    enum class Kind {
        Take,     // its binding has replaced any older one of these keys
        Confirm,  // the state files name it: the older listener is to end
        Leave,    // it has removed its binding of these keys
    };
    Kind kind = Kind::Take;
    std::string processId;    // decimal
    std::string combination;  // as bound

    std::string text() const;
    // Nothing for a tick that is not a listener's.
    static std::optional<SwayHandoverTick> read(const std::string& text);

    friend bool operator==(const SwayHandoverTick&, const SwayHandoverTick&) = default;
};

}  // namespace zelvar::listener
