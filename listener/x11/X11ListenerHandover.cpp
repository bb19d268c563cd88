#include "X11ListenerHandover.h"

#include <poll.h>

#include "X11ErrorTrap.h"

namespace zelvar::listener {
namespace {

void sendMessage(Display* display, Window to, Atom type, Window from) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = to;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(from);
    XSendEvent(display, to, False, NoEventMask, &message);
}

}  // namespace

X11ListenerHandover::X11ListenerHandover(Display* display)
    : display_(display),
      selection_(XInternAtom(display, "_ZELVAR_QUORVEL_LISTENER", False)),
      releaseRequest_(XInternAtom(display, "_ZELVAR_QUORVEL_RELEASE", False)),
      released_(XInternAtom(display, "_ZELVAR_QUORVEL_RELEASED", False)) {
    XSetWindowAttributes attributes{};
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, 0, InputOnly,
                            CopyFromParent, 0, &attributes);
    previous_ = XGetSelectionOwner(display_, selection_);
    XSetSelectionOwner(display_, selection_, window_, CurrentTime);
    XFlush(display_);
}

X11ListenerHandover::~X11ListenerHandover() {
    XDestroyWindow(display_, window_);
}

bool X11ListenerHandover::askPreviousListenerToRelease(std::chrono::milliseconds timeout) {
    if (previous_ == None) {
        return false;
    }
    {
        X11ErrorTrap trap(display_);
        sendMessage(display_, previous_, releaseRequest_, window_);
        if (trap.syncAndCheck()) {
            return false;  // it has gone; whoever holds the keys is another program
        }
    }
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        XEvent event;
        while (XCheckTypedWindowEvent(display_, window_, ClientMessage, &event)) {
            if (event.xclient.message_type == released_) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
        XEventsQueued(display_, QueuedAfterReading);
    }
}

bool X11ListenerHandover::isReleaseRequest(const XEvent& event) const {
    return event.type == ClientMessage && event.xclient.window == window_ &&
           event.xclient.message_type == releaseRequest_;
}

void X11ListenerHandover::confirmRelease(const XEvent& request) {
    X11ErrorTrap trap(display_);
    sendMessage(display_, static_cast<Window>(request.xclient.data.l[0]), released_, window_);
}

}  // namespace zelvar::listener
