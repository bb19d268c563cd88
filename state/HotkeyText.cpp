/*
 * Turns a hotkey text into its key names and back, with one separator shared by both directions.
 */
#include "HotkeyText.h"

namespace zelvar::state {

std::vector<std::string> splitHotkeyText(std::string_view text) {
    std::vector<std::string> names;
    if (text.empty()) {
        return names;
    }
    while (true) {
        const std::size_t separator = text.find(kKeyNameSeparator);
        if (separator == std::string_view::npos) {
            // The rest is kept even when empty, so "a + " gives "a" and "".
            names.emplace_back(text);
            return names;
        }
        names.emplace_back(text.substr(0, separator));
        // Searching goes on only behind the separator: "ctrl + +" is cut at 4 and leaves "+", a
        // name of its own.
        text.remove_prefix(separator + kKeyNameSeparator.size());
    }
}

std::string joinHotkeyText(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += kKeyNameSeparator;
        }
        text += names[i];
    }
    return text;
}

std::string_view withoutFinalLineBreak(std::string_view text) {
    if (text.ends_with("\r\n")) {
        text.remove_suffix(2);
    } else if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace zelvar::state
