#pragma once

#include <string>
#include <vector>

namespace zelvar::testing {

// Presses the keys with these keysym names ("Control_L", "s") together through XTest, in order,
// and releases them in reverse order. Kept apart from Qt code, whose names Xlib's macros clash
// with.
void pressKeysTogether(const std::vector<std::string>& keysymNames);

}  // namespace zelvar::testing
