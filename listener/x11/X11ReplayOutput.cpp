/*
 * Passes a replay's keys to the typer and keeps two records: a release removes a key from pressed_
 * but leaves it in pressedAny_.
 */
#include "X11ReplayOutput.h"

namespace zelvar::listener {

void X11ReplayOutput::send(PlatformKey key, bool down) {
    const auto keycode = static_cast<KeyCode>(key);
    typer_.send(keycode, down);
    if (keycode == typer_.neutralKeycode()) {
        return;  // tapped, never left down
    }
    if (down) {
        pressed_.insert(keycode);
        pressedAny_.insert(keycode);
    } else {
        pressed_.erase(keycode);
    }
}

void X11ReplayOutput::typeText() {
    typer_.typeCharacters(text_, capsLock_);
}

}  // namespace zelvar::listener
