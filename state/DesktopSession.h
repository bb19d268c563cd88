#pragma once

#include <cstdlib>
#include <functional>
#include <string>

namespace zelvar::state {

// The environment as the programs read it: the value of a variable, or none.
using EnvironmentLookup = std::function<const char*(const char*)>;

// Whether the desktop session is a Wayland one (its compositor's socket is named, or the login
// manager says so). X11 programs there run through XWayland: they see keys only while an X11
// window has the focus, and type only into X11 windows.
bool isWaylandSession(const EnvironmentLookup& environment = std::getenv);

// One line for the user, the same from both programs.
inline const std::string kWaylandLimit =
    "On Wayland, the hotkey works only while an X11 window has the focus, and ß goes only into "
    "X11 windows.";

}  // namespace zelvar::state
