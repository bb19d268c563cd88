/*
 * Splits a hotkey text and looks up each piece, giving all its keys or, at the first unknown name,
 * that name and no keys.
 */
#include "HotkeyReading.h"

#include "HotkeyText.h"

namespace zelvar::state {

HotkeyReading readHotkeyText(std::string_view text) {
    HotkeyReading reading;
    for (std::string& name : splitHotkeyText(text)) {
        const std::optional<Key> key = keyFromName(name);
        if (!key) {
            reading.keys.clear();
            reading.unknownName = std::move(name);
            return reading;
        }
        reading.keys.push_back(*key);
    }
    return reading;
}

}  // namespace zelvar::state
