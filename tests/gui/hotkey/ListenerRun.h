#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zelvar::testing {

// Starts the real listener with `hotkey` in `folder`, holds the focus with a receiving window,
// presses `keys` (keysym names, together) once and counts what arrives. Kept apart from Qt code,
// whose names Xlib's macros clash with.
struct ListenerRunResult {
    int sharpS = 0;     // ß key presses that reached the receiver
    int strangers = 0;  // presses of keys that were not pressed, ß apart
    int lastKey = 0;    // presses of the key that completes the hotkey: the listener keeps them
    std::string report;
};
ListenerRunResult pressUnderListener(const std::string& hotkey,
                                     const std::vector<std::string>& keys,
                                     const std::filesystem::path& folder);

}  // namespace zelvar::testing
