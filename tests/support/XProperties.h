#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace zelvar::testing {

// A window property as a list of 32-bit items (held in longs, as Xlib hands them over); empty
// when the window lacks it.
std::vector<long> longProperty(Display* display, Window window, const char* name, Atom type);

// A UTF8_STRING property; empty when the window lacks it.
std::string utf8Property(Display* display, Window window, const char* name);

}  // namespace zelvar::testing
