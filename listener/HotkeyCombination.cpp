/*
 * Splits a hotkey's text into its modifiers and its other keys, both in the text's order, and
 * throws ListenerFailure when the text is empty or holds an unknown name.
 */
#include "HotkeyCombination.h"

#include <algorithm>
#include <string>

#include "HotkeyReading.h"
#include "ListenerFailure.h"
#include "ReportText.h"

namespace zelvar::listener {

HotkeyCombination parseHotkeyCombination(std::string_view hotkey) {
    const std::string quoted = quotedForReport(hotkey);
    if (hotkey.empty()) {
        throw ListenerFailure(kUnknownKeyName, "the hotkey is empty: it names no key");
    }
    // Read as the recorder reads a hotkey before it stores it.
    const state::HotkeyReading reading = state::readHotkeyText(hotkey);
    if (reading.unknownName) {
        throw ListenerFailure(kUnknownKeyName, "hotkey " + quoted + ": unknown key name " +
                                                   quotedForReport(*reading.unknownName));
    }
    HotkeyCombination combination;
    for (const state::Key& key : reading.keys) {
        // Repeated modifiers are kept, because their number says how many such keys must be down,
        // while another key counts once: Ctrl, Ctrl, A, A gives two modifiers and one key.
        if (const auto* modifier = std::get_if<state::ModifierKey>(&key)) {
            combination.modifiers.push_back(*modifier);
        } else if (std::find(combination.keys.begin(), combination.keys.end(), key) ==
                   combination.keys.end()) {
            combination.keys.push_back(key);
        }
    }
    return combination;
}

}  // namespace zelvar::listener
