#pragma once

#include <X11/Xlib.h>

namespace zelvar::listener {

// Xlib reports request errors asynchronously through one process-wide handler. While a trap is
// alive, errors are recorded instead of ending the program; `sync` waits for the server's verdict.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request so far; true when any of them failed with
    // `errorCode` (any error when errorCode is 0).
    bool syncAndCheck(unsigned char errorCode = 0);

private:
    Display* display_;
    XErrorHandler previous_;
};

}  // namespace zelvar::listener
