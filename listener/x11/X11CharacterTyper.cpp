#include "X11CharacterTyper.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>

#include "ListenerFailure.h"
#include "Utf8.h"
#include "X11KeySymbols.h"

namespace zelvar::listener {

namespace {

// The key codes that listeners have given characters of their own, on the root window: another
// listener's key for ß is no key of the layout either.
constexpr const char* kTypingKeysProperty = "_ZELVAR_HOTKEY_TYPING_KEYS";

}  // namespace

X11CharacterTyper::X11CharacterTyper(Display* display, std::u32string characters)
    : display_(display),
      characters_(std::move(characters)),
      typingKeys_(XInternAtom(display, kTypingKeysProperty, False)) {}

std::vector<KeyCode> X11CharacterTyper::keysGivenByListeners() const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<KeyCode> keys;
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), typingKeys_, 0, 256, False,
                           XA_INTEGER, &type, &format, &count, &after, &data) == Success &&
        type == XA_INTEGER && format == 8 && data != nullptr) {
        keys.assign(data, data + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return keys;
}

bool X11CharacterTyper::prepare(const X11KeyboardMap& map) {
    keycodes_.clear();
    // A key given a character earlier, by us or by another listener, stays no key of the
    // layout when the mapping is read again.
    std::vector<KeyCode> assignedBefore = std::move(assigned_);
    const std::vector<KeyCode> givenByListeners = keysGivenByListeners();
    assignedBefore.insert(assignedBefore.end(), givenByListeners.begin(), givenByListeners.end());
    assigned_.clear();
    X11KeyboardMap current = map;
    bool changed = false;
    const auto keyTypingOnly = [&](KeySym keysym) -> KeyCode {
        KeyCode keycode = current.keycodeTypingOnly(keysym);
        if (keycode != 0) {
            if (std::find(assignedBefore.begin(), assignedBefore.end(), keycode) !=
                assignedBefore.end()) {
                assigned_.push_back(keycode);
            }
            return keycode;
        }
        keycode = current.unusedKeycode();
        if (keycode == 0) {
            return 0;
        }
        XChangeKeyboardMapping(display_, keycode, 1, &keysym, 1);
        assigned_.push_back(keycode);
        if (std::find(givenByListeners.begin(), givenByListeners.end(), keycode) ==
            givenByListeners.end()) {
            // Appended, so that listeners starting together lose none.
            XChangeProperty(display_, DefaultRootWindow(display_), typingKeys_, XA_INTEGER, 8,
                            PropModeAppend, &keycode, 1);
        }
        XSync(display_, False);
        current = X11KeyboardMap::read(display_);
        changed = true;
        return keycode;
    };
    for (const char32_t character : characters_) {
        // Without a key, reported when the character is typed.
        if (const KeyCode keycode = keyTypingOnly(keysymForCharacter(character))) {
            keycodes_[character] = keycode;
        }
    }
    // The neutral key carries VoidSymbol, the symbol of keys that do nothing: X clients ignore
    // it, and Wine, which drops the events of keys without symbols, still sees a keystroke.
    neutralKeycode_ = keyTypingOnly(XK_VoidSymbol);
    return changed;
}

void X11CharacterTyper::typeCharacters(std::u32string_view text, bool capsLocked) {
    for (const char32_t character : text) {
        if (keycodes_.find(character) == keycodes_.end()) {
            characters_.push_back(character);
            prepare(X11KeyboardMap::read(display_));
        }
        if (keycodes_.find(character) == keycodes_.end()) {
            throw ListenerFailure(
                kTypingFailure,
                "no free key to type \"" + state::encodeUtf8(std::u32string(1, character)) + "\"");
        }
    }
    // Caps Lock would turn the character into its capital in the receiving client.
    if (capsLocked) {
        XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, 0);
    }
    for (const char32_t character : text) {
        const KeyCode keycode = keycodes_.at(character);
        XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    }
    if (capsLocked) {
        XkbLockModifiers(display_, XkbUseCoreKbd, LockMask, LockMask);
    }
}

void X11CharacterTyper::send(KeyCode keycode, bool down) {
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

}  // namespace zelvar::listener
