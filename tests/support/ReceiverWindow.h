#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace zelvar::testing {

// A small X client that holds the keyboard focus and records every key press it is given, as
// the focused application of a real desktop would.
class ReceiverWindow {
public:
    struct Press {
        KeySym keysym;
        unsigned state;
        unsigned keycode;
        bool released = false;  // only in keyEvents()
        Time time = 0;          // the server's, in milliseconds
    };

    // On $DISPLAY, or on the display of that name.
    explicit ReceiverWindow(const char* displayName = nullptr);
    ~ReceiverWindow();
    ReceiverWindow(const ReceiverWindow&) = delete;
    ReceiverWindow& operator=(const ReceiverWindow&) = delete;

    // Takes the focus again (a listener's grab may have moved it away for a moment).
    void focus();

    // Collects presses until `count` have arrived or `timeout` has passed, and returns them all.
    std::vector<Press> waitForPresses(std::size_t count, std::chrono::milliseconds timeout);

    // Collects presses until `count` of them carry `keysym` or `timeout` has passed.
    std::vector<Press> waitForKeysym(KeySym keysym, std::size_t count,
                                     std::chrono::milliseconds timeout);

    // Collects whatever arrives within `quiet`.
    std::vector<Press> collectFor(std::chrono::milliseconds quiet);

    // Every key press and release so far, in order.
    const std::vector<Press>& keyEvents() const { return events_; }

    // Forgets every press so far, those still on their way included.
    void clear() {
        collectFor(std::chrono::milliseconds(30));
        presses_.clear();
        events_.clear();
    }

private:
    template <typename Done>
    void pump(std::chrono::steady_clock::time_point until, Done done);

    Display* display_;
    Window window_;
    std::vector<Press> presses_;
    std::vector<Press> events_;
};

}  // namespace zelvar::testing
