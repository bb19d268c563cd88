/*
 * Translates between keys and their names. Two tables serve both directions, so one row settles
 * how a key is written and how it is read back; a character key has no row and is named by its own
 * UTF-8 text. Table names are all longer than one character, so they cannot collide with character
 * keys.
 */
#include "KeyName.h"

#include <array>
#include <utility>

#include "Utf8.h"

namespace zelvar::state {
namespace {

using ModifierName = std::pair<ModifierKey, std::string_view>;
// Holds one row for each ModifierKey. Without its row, a modifier would get "" from keyName and no
// text could name it.
constexpr std::array kModifierNames{
    ModifierName{ModifierKey::Ctrl, "ctrl"},
    ModifierName{ModifierKey::Shift, "shift"},
    ModifierName{ModifierKey::Alt, "alt"},
    ModifierName{ModifierKey::Meta, "meta"},
};

using NamedKeyName = std::pair<NamedKey, std::string_view>;
// Holds one row for each NamedKey. The lookups compare values, so the order of rows is free, but
// changing a string makes hotkey texts stored with the old one unreadable.
constexpr std::array kNamedKeyNames{
    NamedKeyName{NamedKey::Enter, "enter"},
    NamedKeyName{NamedKey::Escape, "escape"},
    NamedKeyName{NamedKey::Tab, "tab"},
    NamedKeyName{NamedKey::Backspace, "backspace"},
    NamedKeyName{NamedKey::Delete, "delete"},
    NamedKeyName{NamedKey::Insert, "insert"},
    NamedKeyName{NamedKey::Home, "home"},
    NamedKeyName{NamedKey::End, "end"},
    NamedKeyName{NamedKey::PageUp, "page up"},
    NamedKeyName{NamedKey::PageDown, "page down"},
    NamedKeyName{NamedKey::ArrowUp, "arrow up"},
    NamedKeyName{NamedKey::ArrowDown, "arrow down"},
    NamedKeyName{NamedKey::ArrowLeft, "arrow left"},
    NamedKeyName{NamedKey::ArrowRight, "arrow right"},
    NamedKeyName{NamedKey::CapsLock, "caps lock"},
    NamedKeyName{NamedKey::NumLock, "num lock"},
    NamedKeyName{NamedKey::ScrollLock, "scroll lock"},
    NamedKeyName{NamedKey::PrintScreen, "print screen"},
    NamedKeyName{NamedKey::Pause, "pause"},
    NamedKeyName{NamedKey::ContextMenu, "context menu"},
    NamedKeyName{NamedKey::F1, "f1"},
    NamedKeyName{NamedKey::F2, "f2"},
    NamedKeyName{NamedKey::F3, "f3"},
    NamedKeyName{NamedKey::F4, "f4"},
    NamedKeyName{NamedKey::F5, "f5"},
    NamedKeyName{NamedKey::F6, "f6"},
    NamedKeyName{NamedKey::F7, "f7"},
    NamedKeyName{NamedKey::F8, "f8"},
    NamedKeyName{NamedKey::F9, "f9"},
    NamedKeyName{NamedKey::F10, "f10"},
    NamedKeyName{NamedKey::F11, "f11"},
    NamedKeyName{NamedKey::F12, "f12"},
    NamedKeyName{NamedKey::F13, "f13"},
    NamedKeyName{NamedKey::F14, "f14"},
    NamedKeyName{NamedKey::F15, "f15"},
    NamedKeyName{NamedKey::F16, "f16"},
    NamedKeyName{NamedKey::F17, "f17"},
    NamedKeyName{NamedKey::F18, "f18"},
    NamedKeyName{NamedKey::F19, "f19"},
    NamedKeyName{NamedKey::F20, "f20"},
    NamedKeyName{NamedKey::F21, "f21"},
    NamedKeyName{NamedKey::F22, "f22"},
    NamedKeyName{NamedKey::F23, "f23"},
    NamedKeyName{NamedKey::F24, "f24"},
    NamedKeyName{NamedKey::Numpad0, "numpad 0"},
    NamedKeyName{NamedKey::Numpad1, "numpad 1"},
    NamedKeyName{NamedKey::Numpad2, "numpad 2"},
    NamedKeyName{NamedKey::Numpad3, "numpad 3"},
    NamedKeyName{NamedKey::Numpad4, "numpad 4"},
    NamedKeyName{NamedKey::Numpad5, "numpad 5"},
    NamedKeyName{NamedKey::Numpad6, "numpad 6"},
    NamedKeyName{NamedKey::Numpad7, "numpad 7"},
    NamedKeyName{NamedKey::Numpad8, "numpad 8"},
    NamedKeyName{NamedKey::Numpad9, "numpad 9"},
    NamedKeyName{NamedKey::NumpadAdd, "numpad add"},
    NamedKeyName{NamedKey::NumpadSubtract, "numpad subtract"},
    NamedKeyName{NamedKey::NumpadMultiply, "numpad multiply"},
    NamedKeyName{NamedKey::NumpadDivide, "numpad divide"},
    NamedKeyName{NamedKey::NumpadDecimal, "numpad decimal"},
    NamedKeyName{NamedKey::NumpadEnter, "numpad enter"},
    NamedKeyName{NamedKey::NumpadEqual, "numpad equal"},
    NamedKeyName{NamedKey::NumpadComma, "numpad comma"},
};

// Control characters and the separator's own characters aside, any single character names the key
// that types it; the space bar and "+" are ordinary names.
bool canNameCharacterKey(char32_t c) {
    // Turns away the control ranges: below 0x20, 0x7F, and 0x80 to 0x9F. The space, 0x20, is the
    // lowest character that passes.
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

}  // namespace

// Matching is exact, with no trimming or case folding: "ctrl" is a modifier, "Ctrl" is no key at
// all, and "A" and "a" are two different character keys.
std::optional<Key> keyFromName(std::string_view name) {
    for (const auto& [modifier, text] : kModifierNames) {
        if (name == text) {
            return modifier;
        }
    }
    for (const auto& [key, text] : kNamedKeyNames) {
        if (name == text) {
            return key;
        }
    }
    const std::optional<std::u32string> decoded = decodeUtf8(name);
    // The size counts code points, not bytes: "ß" is two bytes but one character, so it names a
    // key. An empty name, an unknown word such as "f25", or a letter followed by a combining
    // accent does not.
    if (decoded && decoded->size() == 1 && canNameCharacterKey(decoded->front())) {
        return CharacterKey{decoded->front()};
    }
    return std::nullopt;
}

// Gives back the name that keyFromName read, for any key that came from there. The character range
// is not checked here, so a CharacterKey built elsewhere can get a name that keyFromName refuses.
std::string keyName(const Key& key) {
    if (const auto* modifier = std::get_if<ModifierKey>(&key)) {
        for (const auto& [candidate, text] : kModifierNames) {
            if (candidate == *modifier) {
                return std::string(text);
            }
        }
    }
    if (const auto* named = std::get_if<NamedKey>(&key)) {
        for (const auto& [candidate, text] : kNamedKeyNames) {
            if (candidate == *named) {
                return std::string(text);
            }
        }
    }
    if (const auto* character = std::get_if<CharacterKey>(&key)) {
        return encodeUtf8(std::u32string(1, character->character));
    }
    // Reached when a modifier or named key has no row in its table; the empty result then stands
    // for a key without a name.
    return {};
}

bool isModifier(const Key& key) {
    // Only the variant's alternative counts: Meta is a modifier here, while Caps Lock, a NamedKey,
    // is not.
    return std::holds_alternative<ModifierKey>(key);
}

}  // namespace zelvar::state
