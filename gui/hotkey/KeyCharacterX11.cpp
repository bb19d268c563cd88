#include <xkbcommon/xkbcommon.h>
#include <QKeyEvent>

#include "hotkey/KeyCharacter.h"

namespace zelvar::gui {

// Qt passes the key's X keysym on as the native virtual key, after the level is chosen.
std::optional<char32_t> typedCharacter(const QKeyEvent& event) {
    const char32_t character = xkb_keysym_to_utf32(event.nativeVirtualKey());
    if (character == 0) {
        return std::nullopt;
    }
    return character;
}

}  // namespace zelvar::gui
