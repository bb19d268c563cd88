#pragma once

#include <string>
#include <string_view>

namespace zelvar::listener {

// The system-wide keyboard: one implementation per platform, and a fake for tests.
// Both calls report failures by throwing ListenerFailure.
class KeyboardLayer {
public:
    virtual ~KeyboardLayer() = default;

    // Blocks until the combination that `hotkey` names has been pressed anywhere.
    virtual void waitForHotkey(const std::string& hotkey) = 0;

    // Types `text` into the window that has the keyboard focus.
    virtual void typeText(std::u32string_view text) = 0;
};

}  // namespace zelvar::listener
