#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelvar::listener {

// Why Zelvar Hotkey's GNOME Shell extension does not answer, from what the shell says of each of
// its forms (one uuid per form) and whether each lies on disk: one of the remarks the window
// shows.
struct GnomeExtensionForm {
    std::string uuid;
    std::optional<int> shellState;  // GNOME Shell's state of it; none when the shell knows it not
    bool onDisk = false;
};

std::string diagnoseGnomeExtension(const std::vector<GnomeExtensionForm>& forms);

}  // namespace zelvar::listener
