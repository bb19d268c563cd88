#include <QKeyEvent>

#include "hotkey/KeyCharacter.h"

namespace zelvar::gui {

// Windows translates the key with its modifiers into the event's text; Control alone makes a
// control character of it, which is no character of the layout.
std::optional<char32_t> typedCharacter(const QKeyEvent& event) {
    const QList<uint> text = event.text().toUcs4();
    if (text.size() != 1 || !QChar::isPrint(static_cast<char32_t>(text.front()))) {
        return std::nullopt;
    }
    return static_cast<char32_t>(text.front());
}

}  // namespace zelvar::gui
