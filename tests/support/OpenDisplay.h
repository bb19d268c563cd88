#pragma once

#include <X11/Xlib.h>

namespace zelvar::testing {

// Opens the test display. Right after a keymap change a busy server may turn a connection away
// for a moment, so this tries again for a few seconds before giving up with nullptr. Without a
// name, the display is $DISPLAY.
Display* openTestDisplay(const char* name = nullptr);

}  // namespace zelvar::testing
