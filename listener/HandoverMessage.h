#pragma once

#include <optional>
#include <string>

namespace zelvar::listener {

// What listeners tell each other through a desktop that binds keys for its clients (sway's ticks,
// the GNOME Shell extension's messages), which every listener gets in the order the desktop took
// them. Binding keys already bound replaces that binding without a word, so a newer listener says
// when it takes keys, when it listens on them, and when it lets them go.
struct HandoverMessage {
    enum class Kind {
        Take,     // its binding has replaced any older one of these keys
        Confirm,  // the state files name it: the older listener is to end
        Leave,    // it has removed its binding of these keys
    };
    Kind kind = Kind::Take;
    std::string processId;    // decimal
    std::string combination;  // as bound

    std::string text() const;
    // Nothing for a message that is not a listener's.
    static std::optional<HandoverMessage> read(const std::string& text);

    friend bool operator==(const HandoverMessage&, const HandoverMessage&) = default;
};

}  // namespace zelvar::listener
