#pragma once

#include <X11/Xlib.h>

#include <chrono>

namespace zelvar::listener {

// X11 grants a key grab to one client only, so a newer listener with the same hotkey cannot grab
// it while an older one waits. Listeners therefore announce themselves by owning one selection;
// a newer one that finds its keys taken asks the previous owner to let go, and the older one
// gives up its grabs and wakes, so that it reads the PID file and ends as at a hand-over.
class X11ListenerHandover {
public:
    explicit X11ListenerHandover(Display* display);
    ~X11ListenerHandover();
    X11ListenerHandover(const X11ListenerHandover&) = delete;
    X11ListenerHandover& operator=(const X11ListenerHandover&) = delete;

    // Asks the listener that announced itself before us to release its grabs; true once it has.
    bool askPreviousListenerToRelease(std::chrono::milliseconds timeout);

    // Whether `event` is a newer listener's request; then answer it with confirmRelease.
    bool isReleaseRequest(const XEvent& event) const;
    void confirmRelease(const XEvent& request);

private:
    Display* display_;
    Window window_;
    Window previous_;
    Atom selection_;
    Atom releaseRequest_;
    Atom released_;
};

}  // namespace zelvar::listener
