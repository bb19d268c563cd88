#include "DesktopSession.h"

#include <string_view>

namespace zelvar::state {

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

bool isGnomeWaylandSession(const EnvironmentLookup& environment) {
    const char* desktops = environment("XDG_CURRENT_DESKTOP");
    if (desktops == nullptr || !isWaylandSession(environment) || isSwaySession(environment)) {
        return false;
    }
    // A list, such as "ubuntu:GNOME".
    std::string_view rest = desktops;
    while (!rest.empty()) {
        const std::size_t end = rest.find(':');
        if (rest.substr(0, end) == "GNOME") {
            return true;
        }
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}

bool reachesOnlyX11Windows(const EnvironmentLookup& environment) {
    return isWaylandSession(environment) && !isSwaySession(environment) &&
           !isGnomeWaylandSession(environment);
}

}  // namespace zelvar::state
