#include "HotkeyRules.h"

#include <algorithm>
#include <array>

#include "HotkeyReading.h"

namespace zelvar::state {

namespace {

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The text holds "ctrl", "alt" or "shift" as a whole word (between characters that are not ASCII
// letters, digits or "_"). The words are made of letters, so a letter comes with them. A regular
// expression with look-aheads says the same, but backtracks: quadratic in the text's length.
bool holdsModifierWord(std::string_view text) {
    static constexpr std::array<std::string_view, 3> kWords{"ctrl", "alt", "shift"};
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && isWordCharacter(text[at - 1])) {
            continue;
        }
        for (const std::string_view word : kWords) {
            const std::size_t end = at + word.size();
            if (text.compare(at, word.size(), word) == 0 &&
                (end == text.size() || !isWordCharacter(text[end]))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> hotkeyRefusal(std::string_view text) {
    if (!holdsModifierWord(text)) {
        return std::string(kNeedsModifierRefusal);
    }
    // Pieces between single spaces: names with a space in them count a piece per word.
    const auto pieces = std::count(text.begin(), text.end(), ' ') + 1;
    if (pieces == 1) {
        return std::string(kTooFewKeysRefusal);
    }
    if (pieces >= 8) {
        return std::string(kTooManyKeysRefusal);
    }
    if (text.find("meta") != std::string_view::npos) {
        return std::string(kMetaRefusal);
    }
    const HotkeyReading reading = readHotkeyText(text);
    if (reading.unknownName) {
        if (reading.unknownName->empty()) {
            return std::string(kNamelessKeyRefusal);
        }
        return "Hotkey can't contain the key \"" + *reading.unknownName +
               "\": the listener does not know it.";
    }
    return std::nullopt;
}

}  // namespace zelvar::state
