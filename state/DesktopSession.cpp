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

bool reachesOnlyX11Windows(const EnvironmentLookup& environment) {
    return isWaylandSession(environment) && !isSwaySession(environment);
}

}  // namespace zelvar::state
