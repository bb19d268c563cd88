#include "hotkey/HotkeyCheck.h"

#include <QStringList>
#include <array>
#include <string>
#include <string_view>

#include "common/NoticeHost.h"

namespace zelvar::gui {

namespace {

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The recorder's rule, in one pass: the text holds "ctrl", "alt" or "shift" as a whole word
// (between characters that are not ASCII letters, digits or "_") and at least one ASCII letter
// on the same line. The word itself is made of letters, so the word is all it takes. A regular
// expression with look-aheads says the same, but backtracks: quadratic in the text's length.
bool holdsModifierWord(std::string_view utf8) {
    static constexpr std::array<std::string_view, 3> kWords{"ctrl", "alt", "shift"};
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (at > 0 && isWordCharacter(utf8[at - 1])) {
            continue;
        }
        for (const std::string_view word : kWords) {
            const std::size_t end = at + word.size();
            if (utf8.compare(at, word.size(), word) == 0 &&
                (end == utf8.size() || !isWordCharacter(utf8[end]))) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::optional<QString> hotkeyRefusal(const QString& text) {
    if (!holdsModifierWord(text.toStdString())) {
        return QStringLiteral("Hotkey must contain Ctrl, Alt, or Shift and at least one letter.");
    }
    const qsizetype pieces = text.split(u' ').size();
    if (pieces == 1) {
        return QStringLiteral("Please select 2 or more keys.");
    }
    if (pieces >= 8) {
        return QStringLiteral("Hotkey can't be more than 5 keys.");
    }
    if (text.contains(QStringLiteral("meta"))) {
        return QStringLiteral("Hotkey can't contain meta key.");
    }
    return std::nullopt;
}

bool checkHotkey(const QWidget* place, const QString& text) {
    const std::optional<QString> refusal = hotkeyRefusal(text);
    if (refusal) {
        openSimpleSnackBar(place, *refusal);
    }
    return !refusal;
}

}  // namespace zelvar::gui
