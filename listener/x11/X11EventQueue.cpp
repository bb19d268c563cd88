/*
 * Reads the X connection through Xlib's event queue while sending some requests through XCB on the
 * same connection, whose request numbers both share. The pump blocks in next(); the take and look
 * methods use only what has already arrived. mark() and roundTrip() return request numbers that
 * before() compares with an event's serial to tell which came first.
 */
#include "X11EventQueue.h"

#include <X11/Xlib-xcb.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ExitCode.h"
#include "ListenerFailure.h"

namespace zelvar::listener {

X11EventQueue::X11EventQueue(Display* display)
    : display_(display), connection_(XGetXCBConnection(display)) {}

X11EventQueue::Wait X11EventQueue::next(XEvent& event, int other,
                                        std::optional<std::chrono::milliseconds> patience) {
    // XPending also flushes our requests, so none sits unsent while poll sleeps. The loop repeats
    // because readable bytes need not amount to an event.
    while (XPending(display_) == 0) {
        pollfd waits[] = {{ConnectionNumber(display_), POLLIN, 0}, {other, POLLIN, 0}};
        const int ready = poll(waits, 2, patience ? static_cast<int>(patience->count()) : -1);
        if (ready < 0 && errno != EINTR) {
            throw ListenerFailure(kInternalFailure, std::string("cannot wait for the display: ") +
                                                        std::strerror(errno));
        }
        // After an interrupted poll both revents are still zero and ready is -1, so neither test
        // holds and the wait starts again.
        if ((waits[1].revents & POLLIN) != 0) {
            return Wait::OtherReady;
        }
        if (ready == 0) {
            return Wait::TimedOut;
        }
    }
    XNextEvent(display_, &event);
    return Wait::Event;
}

bool X11EventQueue::takeBefore(unsigned sequence, XEvent& event) {
    return takeIf([&](const XEvent& next) { return before(next, sequence); }, event);
}

bool X11EventQueue::takeIf(const std::function<bool(const XEvent&)>& matches, XEvent& event) {
    // Reads what the socket has without flushing or blocking; XPeekEvent below would block on an
    // empty queue.
    if (XEventsQueued(display_, QueuedAfterReading) == 0) {
        return false;
    }
    XPeekEvent(display_, &event);
    if (!matches(event)) {
        return false;
    }
    XNextEvent(display_, &event);
    return true;
}

bool X11EventQueue::anyWaiting(const std::function<bool(const XEvent&)>& matches) {
    XEventsQueued(display_, QueuedAfterReading);
    struct Search {
        const std::function<bool(const XEvent&)>* matches;
        bool found;
    } search{&matches, false};
    // Answering False for each event makes XCheckIfEvent walk the whole queue and remove nothing;
    // the result travels through search instead.
    const auto look = [](Display*, XEvent* candidate, XPointer argument) -> Bool {
        auto* search = reinterpret_cast<Search*>(argument);
        search->found = search->found || (*search->matches)(*candidate);
        return False;  // only looked at, left where it is
    };
    XEvent unused;
    XCheckIfEvent(display_, &unused, look, reinterpret_cast<XPointer>(&search));
    return search.found;
}

unsigned X11EventQueue::mark() {
    const unsigned sequence = xcb_no_operation(connection_).sequence;
    xcb_flush(connection_);
    return sequence;
}

unsigned X11EventQueue::roundTrip() {
    const xcb_get_input_focus_cookie_t asked = xcb_get_input_focus(connection_);
    // Waiting for the reply is the point; its content is unused and must be freed.
    std::free(xcb_get_input_focus_reply(connection_, asked, nullptr));
    // The events that came before the answer wait in XCB's queue: into the one read here.
    XEventsQueued(display_, QueuedAfterReading);
    return asked.sequence;
}

}  // namespace zelvar::listener
