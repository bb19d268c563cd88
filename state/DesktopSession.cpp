/*
 * Tells from environment variables which kind of desktop session the program runs in. The GNOME
 * and Plasma checks share one helper, which wants a Wayland session that is not sway's, and
 * reachesOnlyX11Windows() is what remains of Wayland once sway, GNOME and Plasma 6 are ruled out.
 * Nothing is cached: each call reads the environment again.
 */
#include "DesktopSession.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace zelvar::state {

// The entries are views into the characters behind `list`, which must outlive them.
std::vector<std::string_view> colonSeparated(std::string_view list) {
    std::vector<std::string_view> entries;
    while (!list.empty()) {
        const std::size_t end = list.find(':');
        // A colon at the front marks an empty entry: "a::b" gives "a" and "b". Without a colon
        // `end` is npos, and substr() takes the whole rest.
        if (end != 0) {
            entries.push_back(list.substr(0, end));
        }
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return entries;
}

bool isWaylandSession(const EnvironmentLookup& environment) {
    const char* socket = environment("WAYLAND_DISPLAY");
    const char* type = environment("XDG_SESSION_TYPE");
    return (socket != nullptr && *socket != '\0') ||
           (type != nullptr && std::string_view(type) == "wayland");
}

bool isSwaySession(const EnvironmentLookup& environment) {
    const char* socket = environment("SWAYSOCK");
    return socket != nullptr && *socket != '\0';
}

namespace {

// Whether the Wayland session's desktop names itself `desktop` among its names.
bool isWaylandDesktop(const EnvironmentLookup& environment, std::string_view desktop) {
    const char* desktops = environment("XDG_CURRENT_DESKTOP");
    if (desktops == nullptr || !isWaylandSession(environment) || isSwaySession(environment)) {
        return false;
    }
    const std::vector<std::string_view> names = colonSeparated(desktops);
    return std::find(names.begin(), names.end(), desktop) != names.end();
}

}  // namespace

bool isGnomeWaylandSession(const EnvironmentLookup& environment) {
    return isWaylandDesktop(environment, "GNOME");
}

bool isPlasmaWaylandSession(const EnvironmentLookup& environment) {
    // Plasma names its major version to its session; the portal binds a program's shortcuts from
    // Plasma 6 on.
    const char* version = environment("KDE_SESSION_VERSION");
    // atoi() gives 0 for text that does not start with a number, so such a version counts as too
    // old.
    return isWaylandDesktop(environment, "KDE") && version != nullptr && std::atoi(version) >= 6;
}

bool reachesOnlyX11Windows(const EnvironmentLookup& environment) {
    return isWaylandSession(environment) && !isSwaySession(environment) &&
           !isGnomeWaylandSession(environment) && !isPlasmaWaylandSession(environment);
}

}  // namespace zelvar::state
