#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace zelvar::testing {

// Whether Shift, Control, Alt or Super is down on the display of that name, by a key or in the
// keyboard's state.
bool anyModifierDown(const std::string& displayName);

// The keys XTest's keyboard holds down there: every program that types through XTest gets them.
std::vector<KeyCode> keysHeldByXTest(const std::string& displayName);

// Whether every keyboard of the display but XTest's is attached to the core keyboard: none is
// held by a client's device grab (which takes it off while it lasts).
bool keyboardsAttached(const std::string& displayName);

}  // namespace zelvar::testing
