#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <vector>

namespace zelvar::listener {

// The passive key grabs on the root window that make the X server hand a hotkey's press to us
// instead of the focused window.
class X11HotkeyGrabs {
public:
    struct Grab {
        KeyCode keycode;
        unsigned modifiers;
        std::size_t trigger;  // index into the hotkey's trigger plan
        friend bool operator==(const Grab&, const Grab&) = default;
    };

    X11HotkeyGrabs(Display* display, Window root) : display_(display), root_(root) {}
    // Let go before the connection closes: a listener that lent us these keys grabs them again
    // as soon as it learns that we have ended.
    ~X11HotkeyGrabs() { release(); }
    X11HotkeyGrabs(const X11HotkeyGrabs&) = delete;
    X11HotkeyGrabs& operator=(const X11HotkeyGrabs&) = delete;

    // Grabs each key once for every combination of the ignored lock bits, so that Caps Lock,
    // Num Lock and Scroll Lock change nothing. The keyboard freezes at a grabbed press until the
    // listener lets it through (`decide`), keeps it or ungrabs. Returns false, holding nothing,
    // when another client already grabs one of them.
    bool grab(std::vector<Grab> grabs, unsigned lockMask);

    void release();

    // Whether exactly these grabs are in place already.
    bool holds(const std::vector<Grab>& grabs, unsigned lockMask) const {
        return !grabs_.empty() && grabs == grabs_ && lockMask == lockMask_;
    }

    bool grabsKeycode(KeyCode keycode) const {
        for (const Grab& grab : grabs_) {
            if (grab.keycode == keycode) {
                return true;
            }
        }
        return false;
    }

    // The grab that a press with this keycode and state activated, if any.
    const Grab* match(KeyCode keycode, unsigned state) const;

    // Keep the press (true) or replay it to the focused window (false).
    void decide(bool keep, Time time);

private:
    Display* display_;
    Window root_;
    std::vector<Grab> grabs_;
    unsigned lockMask_ = 0;
};

}  // namespace zelvar::listener
