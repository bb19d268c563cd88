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

}  // namespace zelvar::testing
