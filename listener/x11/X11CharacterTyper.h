#pragma once

#include <X11/Xlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "X11KeyboardMap.h"
#include "X11ModifierMasks.h"

namespace zelvar::listener {

// Types characters through XTest. Each character gets a key that types nothing else, so no
// modifier, group or Caps Lock can change what arrives; where the layout has none, a free keycode
// is given the character once, when the keyboard mapping is (re)read, never at a press.
class X11CharacterTyper {
public:
    X11CharacterTyper(Display* display, std::u32string characters);

    // Finds or assigns the keys. Returns true when it changed the keyboard mapping.
    bool prepare(const X11KeyboardMap& map);

    // Releases every held key that sets a modifier, then presses and releases each character's
    // key, and returns the keycodes it released. An Alt or Super key is released only after a
    // keystroke of a key without symbols, so that programs do not take its release for a lone
    // Alt tap, which opens their menu bar. Whether Caps Lock is on comes from `modifierState`,
    // the state of the press that asked for the text.
    std::vector<KeyCode> type(std::u32string_view text, const X11ModifierMasks& masks,
                              unsigned modifierState);

    // Presses the keys; after an Alt or Super key among them comes the keystroke without symbols,
    // so that their later release is no lone tap either.
    void press(const std::vector<KeyCode>& keycodes, const X11ModifierMasks& masks);
    void release(const std::vector<KeyCode>& keycodes);

    // Whether the keycode is one this typer gave a character of its own: no key of the layout.
    bool assigned(KeyCode keycode) const {
        return std::find(assigned_.begin(), assigned_.end(), keycode) != assigned_.end();
    }

private:
    void sendReleases(const std::vector<KeyCode>& keycodes);
    void tapNeutralKeyIfMenuKeyIn(const std::vector<KeyCode>& keycodes,
                                  const X11ModifierMasks& masks);

    Display* display_;
    std::u32string characters_;
    std::map<char32_t, KeyCode> keycodes_;
    std::vector<KeyCode> assigned_;
    KeyCode neutralKeycode_ = 0;  // carries no symbol: its keystroke means nothing to anyone
};

}  // namespace zelvar::listener
