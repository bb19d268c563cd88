#pragma once

#include <X11/Xlib.h>

#include <bitset>
#include <optional>
#include <vector>

namespace zelvar::listener {

// Which keys the user's own keyboards hold, told apart from keys injected through XTest (ours,
// or any other program's). XInput 2 raw events reach us whatever grabs are active, in the order
// in which the server handles them, so this state never depends on timing.
class X11PhysicalKeyboard {
public:
    struct RawKey {
        KeyCode keycode;
        bool pressed;
        bool physical;  // from a real keyboard, not an XTest device
    };

    // Selects the raw key events; false when the server has no XInput 2.1, and then nothing is
    // ever reported as held.
    bool start(Display* display);

    // When `event` is one of ours: updates the state and returns the key event.
    std::optional<RawKey> handle(XEvent& event);

    // Reads every raw event that the server has sent so far, leaving the other events queued.
    std::vector<RawKey> catchUp();

    bool isHeld(KeyCode keycode) const { return held_.test(keycode); }

    bool available() const { return opcode_ >= 0; }

private:
    void readDevices();

    Display* display_ = nullptr;
    int opcode_ = -1;
    std::vector<int> injectingDevices_;
    std::bitset<256> held_;
};

}  // namespace zelvar::listener
