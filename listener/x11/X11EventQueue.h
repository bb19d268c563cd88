#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>

namespace zelvar::listener {

// The display's events, read in the order the server made them and by no one else: whatever
// takes them (the pump, or a step that needs the events before a moment) takes the next one.
class X11EventQueue {
public:
    enum class Wait { Event, OtherReady, TimedOut };

    explicit X11EventQueue(Display* display);

    // Waits for the next event, for `other` to become readable, or for `patience` to run out.
    Wait next(XEvent& event, int other, std::optional<std::chrono::milliseconds> patience);

    // The next event, when it has reached us already and the server made it before it handled
    // request `sequence`. No round trip.
    bool takeBefore(unsigned sequence, XEvent& event);
    // The next event, when it has reached us already and `matches` it.
    bool takeIf(const std::function<bool(const XEvent&)>& matches, XEvent& event);
    // Whether an event that has reached us satisfies `matches`. The events stay where they are.
    bool anyWaiting(const std::function<bool(const XEvent&)>& matches);

    // A request that does nothing, sent now: events the server made before it handled it carry a
    // lower number. Returns its number.
    unsigned mark();
    // A question answered only once the server has handled every request before it: every event
    // made before then has reached us. Returns its number.
    unsigned roundTrip();

    // Whether the server made `event` before it handled request `sequence`. (An event carries the
    // number of the last request the server had handled when it made it.)
    static bool before(const XEvent& event, unsigned sequence) {
        return static_cast<int>(static_cast<unsigned>(event.xany.serial) - sequence) < 0;
    }

private:
    Display* display_;
    xcb_connection_t* connection_;
};

}  // namespace zelvar::listener
