#pragma once

#include <string>
#include <string_view>

namespace zelvar::listener {

// Why the wait for the hotkey ended.
struct KeyboardWake {
    enum class Reason {
        Pressed,    // the hotkey was pressed
        TakenOver,  // a newer listener with these keys has taken over
        KeysBack,   // keys lent to a newer listener came back: it ended before it took over
    };
    Reason reason = Reason::Pressed;
    std::string borrowerId;  // with KeysBack: that listener's process id, when known
};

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

    // Blocks until the hotkey has been pressed anywhere, until a newer listener has taken over,
    // or until keys lent to one have come back; says which.
    virtual KeyboardWake waitForHotkey() = 0;

    // Types `text` into the window that has the keyboard focus.
    virtual void typeText(std::u32string_view text) = 0;
};

}  // namespace zelvar::listener
