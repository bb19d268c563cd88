#pragma once

#include <X11/Xlib.h>

#include <chrono>

namespace zelvar::testing {

// Gives `window` the keyboard focus once it is on screen, and waits until the server says it has
// it: a window that a busy program has made but not yet mapped cannot take it (the request would
// fail with BadMatch). Whether it has the focus within `timeout`.
bool giveInputFocus(Display* display, Window window, std::chrono::milliseconds timeout);

}  // namespace zelvar::testing
