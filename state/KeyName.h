#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zelvar::state {

// The one vocabulary of key names shared by the recorder and the listener.

enum class ModifierKey : std::uint8_t { Ctrl, Shift, Alt, Meta };

// Keys that type no character, named in English.
enum class NamedKey : std::uint8_t {
    Enter,
    Escape,
    Tab,
    Backspace,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    CapsLock,
    NumLock,
    ScrollLock,
    PrintScreen,
    Pause,
    ContextMenu,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    F16,
    F17,
    F18,
    F19,
    F20,
    F21,
    F22,
    F23,
    F24,
    Numpad0,
    Numpad1,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    NumpadAdd,
    NumpadSubtract,
    NumpadMultiply,
    NumpadDivide,
    NumpadDecimal,
    NumpadEnter,
    NumpadEqual,
    NumpadComma,
};

// A key that types a character is named by that character (lower case as recorded); the space bar
// is the single space character.
struct CharacterKey {
    char32_t character;
    friend bool operator==(const CharacterKey&, const CharacterKey&) = default;
};

using Key = std::variant<ModifierKey, NamedKey, CharacterKey>;

// The key a name stands for, or nothing for a name outside the vocabulary.
std::optional<Key> keyFromName(std::string_view name);

// The name of a key, as it stands in a hotkey text.
std::string keyName(const Key& key);

bool isModifier(const Key& key);

}  // namespace zelvar::state
