#include "hotkey/HotkeyCheck.h"

#include <string>

#include "HotkeyRules.h"
#include "common/NoticeHost.h"

namespace zelvar::gui {

std::optional<QString> hotkeyRefusal(const QString& text) {
    const std::optional<std::string> refusal = state::hotkeyRefusal(text.toStdString());
    if (!refusal) {
        return std::nullopt;
    }
    return QString::fromStdString(*refusal);
}

bool checkHotkey(const QWidget* place, const QString& text) {
    const std::optional<QString> refusal = hotkeyRefusal(text);
    if (refusal) {
        openSimpleSnackBar(place, *refusal);
    }
    return !refusal;
}

}  // namespace zelvar::gui
