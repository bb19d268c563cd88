/*
 * Translates Qt key events into the key vocabulary of the `state` namespace, and lists of recorded
 * keys into hotkey text. RecordedKey::fromEvent names the key through vocabularyKey, then renames
 * a character key by what it types if a level was chosen. hotkeyText later joins those names in
 * the order of its list, leaving out the keys that only choose a level. In the lookups, nullopt
 * means that the key is unknown there and the next one is to be tried.
 */
#include "hotkey/RecordedKey.h"

#include <QKeyEvent>

#include "HotkeyText.h"
#include "hotkey/KeyCharacter.h"
#include "hotkey/KeySide.h"

namespace zelvar::gui {

namespace {

using state::CharacterKey;
using state::Key;
using state::ModifierKey;
using state::NamedKey;

// The side is dropped here: left and right Control both become Ctrl, and fromEvent stores the side
// separately. AltGr is deliberately absent from the result, since fromEvent marks it as choosing a
// level instead.
std::optional<Key> modifierKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Control:
            return ModifierKey::Ctrl;
        case Qt::Key_Shift:
            return ModifierKey::Shift;
        case Qt::Key_Alt:
            return ModifierKey::Alt;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return ModifierKey::Meta;
        default:
            return std::nullopt;
    }
}

// Keypad keys are named by their place, whatever Num Lock makes them type, as the listener
// catches them whatever Num Lock's state.
std::optional<Key> keypadKey(int qtKey) {
    // Num Lock switches a key between two codes, so each pair shares one name: Key_4 and Key_Left
    // are both Numpad4. Call it only for events with the keypad flag, or the arrow keys and the
    // digit row would be taken for keypad keys.
    switch (qtKey) {
        case Qt::Key_0:
        case Qt::Key_Insert:
            return NamedKey::Numpad0;
        case Qt::Key_1:
        case Qt::Key_End:
            return NamedKey::Numpad1;
        case Qt::Key_2:
        case Qt::Key_Down:
            return NamedKey::Numpad2;
        case Qt::Key_3:
        case Qt::Key_PageDown:
            return NamedKey::Numpad3;
        case Qt::Key_4:
        case Qt::Key_Left:
            return NamedKey::Numpad4;
        case Qt::Key_5:
        case Qt::Key_Clear:
            return NamedKey::Numpad5;
        case Qt::Key_6:
        case Qt::Key_Right:
            return NamedKey::Numpad6;
        case Qt::Key_7:
        case Qt::Key_Home:
            return NamedKey::Numpad7;
        case Qt::Key_8:
        case Qt::Key_Up:
            return NamedKey::Numpad8;
        case Qt::Key_9:
        case Qt::Key_PageUp:
            return NamedKey::Numpad9;
        case Qt::Key_Plus:
            return NamedKey::NumpadAdd;
        case Qt::Key_Minus:
            return NamedKey::NumpadSubtract;
        case Qt::Key_Asterisk:
            return NamedKey::NumpadMultiply;
        case Qt::Key_Slash:
            return NamedKey::NumpadDivide;
        case Qt::Key_Period:
        case Qt::Key_Delete:
            return NamedKey::NumpadDecimal;
        case Qt::Key_Comma:
            return NamedKey::NumpadComma;
        case Qt::Key_Enter:
            return NamedKey::NumpadEnter;
        case Qt::Key_Equal:
            return NamedKey::NumpadEqual;
        default:
            return std::nullopt;
    }
}

std::optional<Key> namedKey(int qtKey) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // Needs NamedKey to list F1 to F24 without gaps and in Qt's order: Key_F5 lies 4 after
        // Key_F1, so it becomes the value 4 after NamedKey::F1. An enumerator inserted between
        // them would shift the names.
        return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (qtKey - Qt::Key_F1));
    }
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return NamedKey::Enter;
        case Qt::Key_Escape:
            return NamedKey::Escape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return NamedKey::Tab;
        case Qt::Key_Backspace:
            return NamedKey::Backspace;
        case Qt::Key_Delete:
            return NamedKey::Delete;
        case Qt::Key_Insert:
            return NamedKey::Insert;
        case Qt::Key_Home:
            return NamedKey::Home;
        case Qt::Key_End:
            return NamedKey::End;
        case Qt::Key_PageUp:
            return NamedKey::PageUp;
        case Qt::Key_PageDown:
            return NamedKey::PageDown;
        case Qt::Key_Up:
            return NamedKey::ArrowUp;
        case Qt::Key_Down:
            return NamedKey::ArrowDown;
        case Qt::Key_Left:
            return NamedKey::ArrowLeft;
        case Qt::Key_Right:
            return NamedKey::ArrowRight;
        case Qt::Key_CapsLock:
            return NamedKey::CapsLock;
        case Qt::Key_NumLock:
            return NamedKey::NumLock;
        case Qt::Key_ScrollLock:
            return NamedKey::ScrollLock;
        case Qt::Key_Print:
            return NamedKey::PrintScreen;
        case Qt::Key_Pause:
            return NamedKey::Pause;
        case Qt::Key_Menu:
            return NamedKey::ContextMenu;
        default:
            return std::nullopt;
    }
}

// A key that types a character: Qt's code for it is the character, letters in upper case. The
// name is the character in lower case, one character for one (ß stays ß).
std::optional<Key> characterKey(int qtKey) {
    // Codes from Key_Escape up are Qt's non-character keys; the other bounds keep out what is no
    // Unicode code point. Characters from typedCharacter come through here too, so both sources
    // obey the same rules.
    if (qtKey <= 0 || qtKey >= Qt::Key_Escape || qtKey > 0x10FFFF ||
        (qtKey >= 0xD800 && qtKey <= 0xDFFF)) {
        return std::nullopt;
    }
    // Key_A is 0x41 and becomes 0x61, "a". Qt's code is the same with or without Shift, so the
    // case says nothing about what was typed.
    const char32_t character = QChar::toLower(static_cast<char32_t>(qtKey));
    // Control characters have no name: 0x7F, for one, gives nullopt.
    if (character != U' ' && !QChar::isPrint(character)) {
        return std::nullopt;
    }
    return CharacterKey{character};
}

std::optional<Key> vocabularyKey(const QKeyEvent& event) {
    const int qtKey = event.key();
    if (auto modifier = modifierKey(qtKey)) {
        return modifier;
    }
    // The keypad goes before namedKey and characterKey, which also know its codes: with the flag
    // Key_Home is Numpad7, without it Home.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        if (auto keypad = keypadKey(qtKey)) {
            return keypad;
        }
    }
    if (auto named = namedKey(qtKey)) {
        return named;
    }
    return characterKey(qtKey);
}

}  // namespace

RecordedKey RecordedKey::fromEvent(const QKeyEvent& event, bool levelChosen) {
    // The key may stay empty; the scan code, Qt code and side are recorded all the same.
    RecordedKey recorded{event.nativeScanCode(), event.key(), isRightHandKey(event),
                         vocabularyKey(event)};
    recorded.choosesLevel = event.key() == Qt::Key_AltGr;
    // Only character keys are renamed. Keypad 7 types "7" as well, but must stay Numpad7.
    if (levelChosen && recorded.key && std::holds_alternative<CharacterKey>(*recorded.key)) {
        // With AltGr + Q on a German keyboard the typed character is "@" (0x40), which replaces
        // the base letter. If the system gives no character, or characterKey refuses it, the name
        // found by vocabularyKey stays.
        if (const auto character = typedCharacter(event)) {
            if (auto typed = characterKey(static_cast<int>(*character))) {
                recorded.key = typed;
            }
        }
    }
    return recorded;
}

QString hotkeyText(const std::vector<RecordedKey>& keys) {
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (const RecordedKey& recorded : keys) {
        // What AltGr did is already in the name of the character key pressed with it: AltGr and Q
        // are written as "@" alone. A list holding only AltGr passes no names on.
        if (recorded.choosesLevel) {
            continue;
        }
        // A key without a name goes in as an empty string and is not skipped, so joinHotkeyText
        // still receives an entry in its place.
        names.push_back(recorded.key ? state::keyName(*recorded.key) : std::string());
    }
    return QString::fromStdString(state::joinHotkeyText(names));
}

}  // namespace zelvar::gui
