#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace zelvar::gui {

// Why a finished hotkey text cannot be used, as the notice that says so; nothing when it can.
std::optional<QString> hotkeyRefusal(const QString& text);

// What the user gives up by a stored hotkey, as the notice that says so: Shift and one key that
// types a character take that key's shifted character from every application while the
// listener runs. Nothing for any other hotkey.
std::optional<QString> hotkeyTakesTyping(const QString& text);

// Accepts or refuses a finished hotkey text; a refusal is shown as a notice of `place`'s
// application.
bool checkHotkey(const QWidget* place, const QString& text);

}  // namespace zelvar::gui
