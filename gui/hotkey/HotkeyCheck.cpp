#include "HotkeyCheck.h"

#include <QStringList>
#include <regex>

#include "SimpleSnackBar.h"

namespace zelvar::gui {

std::optional<QString> hotkeyRefusal(const QString& text) {
    // ECMAScript: "." stops at line breaks, \b sits between ASCII word characters and others.
    static const std::regex pattern("(?=.*\\b(ctrl|alt|shift)\\b)(?=.*[a-zA-Z])",
                                    std::regex::ECMAScript);
    const std::string utf8 = text.toStdString();
    if (!std::regex_search(utf8, pattern)) {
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
