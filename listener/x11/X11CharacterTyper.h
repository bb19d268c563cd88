#pragma once

#include <X11/Xlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "X11KeyboardMap.h"

namespace zelvar::listener {

// Types characters through XTest. Each character gets a key that types nothing else, so no
// modifier, group or Caps Lock can change what arrives; where the layout has none, a free keycode
// is given the character once, when the keyboard mapping is (re)read, never at a press.
class X11CharacterTyper {
public:
    X11CharacterTyper(Display* display, std::u32string characters);

    // Finds or assigns the keys. Returns true when it changed the keyboard mapping.
    bool prepare(const X11KeyboardMap& map);

    // Presses and releases each character's key; Caps Lock, when on, is unlocked around them
    // without touching its key, so that no capital arrives. Throws ListenerFailure when a
    // character has no key and none is free.
    void typeCharacters(std::u32string_view text, bool capsLocked);

    // One key event through XTest.
    void send(KeyCode keycode, bool down);

    // A key that does nothing: its keystroke means nothing to anyone (0 when there is none).
    KeyCode neutralKeycode() const { return neutralKeycode_; }

    // Whether the keycode is one that this typer or another listener's gave a character of its
    // own: no key of the layout.
    bool assigned(KeyCode keycode) const {
        return std::find(assigned_.begin(), assigned_.end(), keycode) != assigned_.end();
    }

private:
    std::vector<KeyCode> keysGivenByListeners() const;

    Display* display_;
    std::u32string characters_;
    Atom typingKeys_;
    std::map<char32_t, KeyCode> keycodes_;
    std::vector<KeyCode> assigned_;
    KeyCode neutralKeycode_ = 0;  // carries VoidSymbol: its keystroke means nothing to anyone
};

}  // namespace zelvar::listener
