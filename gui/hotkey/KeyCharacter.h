#pragma once

#include <optional>

class QKeyEvent;

namespace zelvar::gui {

// The character a key event types at the level its modifiers chose (AltGr + Q on a German
// keyboard: @), where the system says; Qt's key code gives only the key's base letter while
// Control is held. Each system tells it its own way; each has its own file.
std::optional<char32_t> typedCharacter(const QKeyEvent& event);

}  // namespace zelvar::gui
