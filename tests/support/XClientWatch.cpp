/*
 * Polls the X server's client list over a connection of its own until no client belongs to a given
 * process or the time is up.
 */
#include "XClientWatch.h"

#include "OpenDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <thread>

namespace zelvar::testing {
namespace {

bool hasClientOf(Display* display, pid_t pid) {
    // Client 0 means every client; the mask asks for their process ids.
    XResClientIdSpec everyone{0, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &everyone, &count, &values) != Success) {
        return false;
    }
    bool found = false;
    for (long i = 0; i < count; ++i) {
        found = found || XResGetClientPid(&values[i]) == pid;
    }
    XResClientIdsDestroy(count, values);
    return found;
}

}  // namespace

bool waitUntilXClientGone(pid_t pid, std::chrono::milliseconds timeout, const char* displayName) {
    Display* display = openTestDisplay(displayName);
    if (display == nullptr) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + timeout;
    bool gone = false;
    // The server is asked before the clock, so even a zero timeout gets one answer, and the last
    // answer is returned.
    while (!(gone = !hasClientOf(display, pid)) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(display);
    return gone;
}

}  // namespace zelvar::testing
