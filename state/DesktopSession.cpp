#include "DesktopSession.h"

#include <string_view>

namespace zelvar::state {

bool isWaylandSession(const EnvironmentLookup& environment) {
    const char* socket = environment("WAYLAND_DISPLAY");
    const char* type = environment("XDG_SESSION_TYPE");
    return (socket != nullptr && *socket != '\0') ||
           (type != nullptr && std::string_view(type) == "wayland");
}

}  // namespace zelvar::state
