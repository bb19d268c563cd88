/*
 * Maps a small window, takes the focus and turns the key events sent to it into records. The wait
 * methods share one loop, pump(), and differ only in the condition that ends it early. That loop
 * alone reads key events, so nothing is recorded between calls. Records pile up across calls until
 * cleared, and each wait returns the whole pile of presses.
 */
#include "ReceiverWindow.h"

#include "OpenDisplay.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <stdexcept>

namespace zelvar::testing {

ReceiverWindow::ReceiverWindow(const char* displayName) : display_(openTestDisplay(displayName)) {
    if (display_ == nullptr) {
        throw std::runtime_error("ReceiverWindow: no X display");
    }
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 10, 10, 200, 100, 0,
                                  BlackPixel(display_, screen), WhitePixel(display_, screen));
    XSelectInput(display_, window_,
                 KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XMapRaised(display_, window_);
    // Under a window manager the window is mapped only once the manager has framed it, and
    // only a mapped window can take the focus.
    XEvent event;
    // Blocks without a time limit, and takes only structure events off the queue, leaving the
    // others for pump().
    do {
        XWindowEvent(display_, window_, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    focus();
}

ReceiverWindow::~ReceiverWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void ReceiverWindow::focus() {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
}

template <typename Done>
void ReceiverWindow::pump(std::chrono::steady_clock::time_point until, Done done) {
    // The queue is emptied before the poll, because Xlib may already have read events off the
    // connection, and poll() would then sleep although they are waiting. XPending also flushes
    // requests not yet sent.
    while (!done()) {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            // Xlib caches the key map. Without this refresh, XLookupString would go on translating
            // by the old layout after a change.
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
            } else if (event.type == KeyPress || event.type == KeyRelease) {
                char text[16];
                KeySym keysym = NoSymbol;
                // The keysym takes the modifiers into account: the A key gives "a" alone and "A"
                // with Shift.
                XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
                const bool released = event.type == KeyRelease;
                events_.push_back(
                    {keysym, event.xkey.state, event.xkey.keycode, released, event.xkey.time});
                if (!released) {
                    presses_.push_back(
                        {keysym, event.xkey.state, event.xkey.keycode, false, event.xkey.time});
                }
            }
        }
        if (done()) {
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

std::vector<ReceiverWindow::Press> ReceiverWindow::waitForPresses(
    std::size_t count, std::chrono::milliseconds timeout) {
    // Presses recorded earlier count too: with two on record, a count of 3 waits for one more.
    pump(std::chrono::steady_clock::now() + timeout, [&] { return presses_.size() >= count; });
    return presses_;
}

std::vector<ReceiverWindow::Press> ReceiverWindow::waitForKeysym(
    KeySym keysym, std::size_t count, std::chrono::milliseconds timeout) {
    pump(std::chrono::steady_clock::now() + timeout, [&] {
        std::size_t found = 0;
        for (const Press& press : presses_) {
            found += press.keysym == keysym ? 1 : 0;
        }
        return found >= count;
    });
    return presses_;
}

std::vector<ReceiverWindow::Press> ReceiverWindow::collectFor(std::chrono::milliseconds quiet) {
    // The round trip brings in what the server had sent before its reply. The condition below is
    // never true, so the pump then runs for the full period.
    XSync(display_, False);
    pump(std::chrono::steady_clock::now() + quiet, [] { return false; });
    return presses_;
}

}  // namespace zelvar::testing
