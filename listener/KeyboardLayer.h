#pragma once

#include <string>
#include <string_view>

namespace zelvar::listener {

// The system-wide keyboard: one implementation per platform, and a fake for tests.
// Every call reports a failure by throwing ListenerFailure.
class KeyboardLayer {
public:
    virtual ~KeyboardLayer() = default;

    // Makes the combination that `hotkey` names ours, taking its keys from an older listener that
    // holds them. When it throws, this listener cannot listen, and older ones go on as they were.
    virtual void takeHotkey(const std::string& hotkey) = 0;

    // The state files name this listener now: an older one may end.
    virtual void confirmTakeover() = 0;

    // Blocks until the hotkey has been pressed anywhere, or until a newer listener has taken
    // over (the state files then say so).
    virtual void waitForHotkey() = 0;

    // Types `text` into the window that has the keyboard focus.
    virtual void typeText(std::u32string_view text) = 0;
};

}  // namespace zelvar::listener
