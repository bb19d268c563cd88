#include "X11CharacterTyper.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

#include "ListenerFailure.h"
#include "Utf8.h"
#include "X11KeySymbols.h"
#include "X11PressedKeys.h"

namespace zelvar::listener {

X11CharacterTyper::X11CharacterTyper(Display* display, std::u32string characters)
    : display_(display), characters_(std::move(characters)) {}

bool X11CharacterTyper::prepare(const X11KeyboardMap& map) {
    keycodes_.clear();
    // A key given a character earlier stays ours when the mapping is read again.
    const std::vector<KeyCode> assignedBefore = std::move(assigned_);
    assigned_.clear();
    bool changed = false;
    X11KeyboardMap current = map;
    for (const char32_t character : characters_) {
        KeySym keysym = keysymForCharacter(character);
        KeyCode keycode = current.keycodeTypingOnly(keysym);
        if (keycode != 0 && std::find(assignedBefore.begin(), assignedBefore.end(), keycode) !=
                                assignedBefore.end()) {
            assigned_.push_back(keycode);
        }
        if (keycode == 0) {
            keycode = current.unusedKeycode();
            if (keycode == 0) {
                continue;  // reported when the character is typed
            }
            XChangeKeyboardMapping(display_, keycode, 1, &keysym, 1);
            assigned_.push_back(keycode);
            XSync(display_, False);
            current = X11KeyboardMap::read(display_);
            changed = true;
        }
        keycodes_[character] = keycode;
    }
    neutralKeycode_ = current.unusedKeycode();
    return changed;
}

std::vector<KeyCode> X11CharacterTyper::type(std::u32string_view text,
                                             const X11ModifierMasks& masks,
                                             unsigned modifierState) {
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

    // Which keys are down is asked: a release of a key that is up would still reach the window.
    const X11PressedKeys pressed = X11PressedKeys::query(display_);
    std::vector<KeyCode> held;
    for (const KeyCode code : masks.shiftingKeycodes) {
        if (pressed.contains(code)) {
            held.push_back(code);
        }
    }
    tapNeutralKeyIfMenuKeyIn(held, masks);
    // Sent with the character's keystrokes, in one message.
    sendReleases(held);
    // Caps Lock would turn the character into its capital in the receiving client; unlock it
    // around the keystrokes without touching the Caps Lock key itself.
    const bool capsLocked = (modifierState & LockMask) != 0;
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
    XFlush(display_);
    return held;
}

void X11CharacterTyper::tapNeutralKeyIfMenuKeyIn(const std::vector<KeyCode>& keycodes,
                                                 const X11ModifierMasks& masks) {
    const bool menuKey = std::any_of(keycodes.begin(), keycodes.end(), [&](KeyCode code) {
        return std::find(masks.menuKeycodes.begin(), masks.menuKeycodes.end(), code) !=
               masks.menuKeycodes.end();
    });
    if (menuKey && neutralKeycode_ != 0) {
        XTestFakeKeyEvent(display_, neutralKeycode_, True, CurrentTime);
        XTestFakeKeyEvent(display_, neutralKeycode_, False, CurrentTime);
    }
}

void X11CharacterTyper::press(const std::vector<KeyCode>& keycodes, const X11ModifierMasks& masks) {
    for (const KeyCode code : keycodes) {
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
    }
    tapNeutralKeyIfMenuKeyIn(keycodes, masks);
    XFlush(display_);
}

void X11CharacterTyper::release(const std::vector<KeyCode>& keycodes) {
    sendReleases(keycodes);
    XFlush(display_);
}

void X11CharacterTyper::sendReleases(const std::vector<KeyCode>& keycodes) {
    for (const KeyCode code : keycodes) {
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }
}

}  // namespace zelvar::listener
