#pragma once

#include <X11/Xlib.h>

#include <string>

namespace zelvar::testing {

// The first window at or below `under` whose title (WM_NAME) is `title`, or 0.
Window findWindowTitled(Display* display, Window under, const std::string& title);

}  // namespace zelvar::testing
