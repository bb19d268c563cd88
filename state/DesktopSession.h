#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::state {

// The environment as the programs read it: the value of a variable, or none.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The entries of a colon-separated list of the environment's ("ubuntu:GNOME", XDG_DATA_DIRS),
// empty ones left out.
std::vector<std::string_view> colonSeparated(std::string_view list);

// Whether the desktop session is a Wayland one (its compositor's socket is named, or the login
// manager says so). X11 programs there run through XWayland: they see keys only while an X11
// window has the focus, and type only into X11 windows.
bool isWaylandSession(const EnvironmentLookup& environment = std::getenv);

// Whether the session is sway's, which offers its key bindings and a virtual keyboard to its
// clients: the listener works there for every window, through a layer of its own.
bool isSwaySession(const EnvironmentLookup& environment = std::getenv);

// Whether the session is GNOME's on Wayland, where Zelvar Hotkey's GNOME Shell extension binds the
// hotkey and types: the listener works there through a layer of its own.
bool isGnomeWaylandSession(const EnvironmentLookup& environment = std::getenv);

// Whether the session is KDE Plasma 6's on Wayland, where the desktop's portals bind the hotkey
// and type: the listener works there through a layer of its own. (Plasma 5 binds nothing for a
// program through its portal: there the listener goes through XWayland.)
bool isPlasmaWaylandSession(const EnvironmentLookup& environment = std::getenv);

// Whether a program of ours in this session sees and types through XWayland only.
bool reachesOnlyX11Windows(const EnvironmentLookup& environment = std::getenv);

// One line for the user, the same from both programs.
inline const std::string kWaylandLimit =
    "On Wayland, the hotkey works only while an X11 window has the focus, and ß goes only into "
    "X11 windows.";

}  // namespace zelvar::state
