/*
 * Translates a key of a hotkey into the virtual-key codes that stand for it, and tests incoming
 * events against them. keyEventsOf branches on the kind of key: a modifier becomes both its sides,
 * a named key goes through fixed cases, and a character is looked up in the keyboard layout at the
 * time of the call. The resulting list holds alternatives: matches needs just one of them to fit.
 */
#include "Win32KeyEvents.h"

#include <windows.h>

#include <algorithm>

#include "ExitCode.h"
#include "ListenerFailure.h"

namespace zelvar::listener {

namespace {

using Extended = Win32KeyEvent::Extended;

Win32KeyMatch namedKeyMatch(state::NamedKey key) {
    using state::NamedKey;
    const auto index = static_cast<int>(key);
    if (key >= NamedKey::F1 && key <= NamedKey::F24) {
        // Needs F1 to F24 to stand in NamedKey in order and without gaps, as the VK_F codes do: F5
        // is four past F1 and gives VK_F5.
        return {{static_cast<std::uint32_t>(VK_F1 + index - static_cast<int>(NamedKey::F1))}};
    }
    // The keypad's digits type navigation keys while Num Lock is off; those come without the
    // extended flag that the keys of the navigation block carry.
    static constexpr std::uint32_t kNumLockOff[10] = {
        VK_INSERT, VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
    if (key >= NamedKey::Numpad0 && key <= NamedKey::Numpad9) {
        const int digit = index - static_cast<int>(NamedKey::Numpad0);
        // Numpad7 matches VK_NUMPAD7, or VK_HOME without the flag; the Home key of the navigation
        // block carries it and stays apart.
        return {{static_cast<std::uint32_t>(VK_NUMPAD0 + digit)},
                {kNumLockOff[digit], Extended::No}};
    }
    switch (key) {
        case NamedKey::Enter:
            // Without this No the keypad's Enter would match too, as NumpadEnter below has the
            // same code.
            return {{VK_RETURN, Extended::No}};
        case NamedKey::Escape:
            return {{VK_ESCAPE}};
        case NamedKey::Tab:
            return {{VK_TAB}};
        case NamedKey::Backspace:
            return {{VK_BACK}};
        case NamedKey::Delete:
            // The flag is left open here, so the keypad's decimal key with Num Lock off matches as
            // well.
            return {{VK_DELETE}};
        case NamedKey::Insert:
            return {{VK_INSERT}};
        case NamedKey::Home:
            return {{VK_HOME}};
        case NamedKey::End:
            return {{VK_END}};
        case NamedKey::PageUp:
            return {{VK_PRIOR}};
        case NamedKey::PageDown:
            return {{VK_NEXT}};
        case NamedKey::ArrowUp:
            return {{VK_UP}};
        case NamedKey::ArrowDown:
            return {{VK_DOWN}};
        case NamedKey::ArrowLeft:
            return {{VK_LEFT}};
        case NamedKey::ArrowRight:
            return {{VK_RIGHT}};
        case NamedKey::CapsLock:
            return {{VK_CAPITAL}};
        case NamedKey::NumLock:
            return {{VK_NUMLOCK}};
        case NamedKey::ScrollLock:
            return {{VK_SCROLL}};
        case NamedKey::PrintScreen:
            return {{VK_SNAPSHOT}};
        case NamedKey::Pause:
            return {{VK_PAUSE}};
        case NamedKey::ContextMenu:
            return {{VK_APPS}};
        case NamedKey::NumpadAdd:
            return {{VK_ADD}};
        case NamedKey::NumpadSubtract:
            return {{VK_SUBTRACT}};
        case NamedKey::NumpadMultiply:
            return {{VK_MULTIPLY}};
        case NamedKey::NumpadDivide:
            return {{VK_DIVIDE}};
        case NamedKey::NumpadDecimal:
            return {{VK_DECIMAL}, {VK_DELETE, Extended::No}};
        case NamedKey::NumpadEnter:
            return {{VK_RETURN, Extended::Yes}};
        case NamedKey::NumpadEqual:
            return {{VK_OEM_NEC_EQUAL}};
        case NamedKey::NumpadComma:
            return {{VK_SEPARATOR}};
        default:
            // A named key with no case above matches no event, and nothing is thrown.
            return {};
    }
}

Win32KeyMatch characterKeyMatch(char32_t character) {
    if (character == U' ') {
        return {{VK_SPACE}};
    }
    // VkKeyScanW takes one UTF-16 unit, so a character past U+FFFF goes straight to the failure.
    if (character <= 0xFFFF) {
        const SHORT scan = VkKeyScanW(static_cast<WCHAR>(character));
        if (scan != -1 && (scan & 0xFF) != 0xFF) {
            // The low byte is the virtual key, the high byte the shift state, which is dropped: on
            // a US layout "!" comes back as 0x131 and gives 0x31, the key of 1.
            return {{static_cast<std::uint32_t>(scan & 0xFF)}};
        }
    }
    throw ListenerFailure(kUnknownKeyName, "no key of the keyboard layout types \"" +
                                               state::keyName(state::CharacterKey{character}) +
                                               "\"");
}

}  // namespace

bool matches(const Win32KeyMatch& match, std::uint32_t virtualKey, bool extended) {
    return std::any_of(match.begin(), match.end(), [&](const Win32KeyEvent& event) {
        // Any ignores the flag; Yes needs it set and No needs it clear.
        return event.virtualKey == virtualKey &&
               (event.extended == Extended::Any || (event.extended == Extended::Yes) == extended);
    });
}

std::vector<std::uint32_t> modifierKeys(state::ModifierKey modifier) {
    switch (modifier) {
        case state::ModifierKey::Ctrl:
            return {VK_LCONTROL, VK_RCONTROL};
        case state::ModifierKey::Shift:
            return {VK_LSHIFT, VK_RSHIFT};
        case state::ModifierKey::Alt:
            return {VK_LMENU, VK_RMENU};
        case state::ModifierKey::Meta:
            return {VK_LWIN, VK_RWIN};
    }
    return {};
}

Win32KeyMatch keyEventsOf(const state::Key& key) {
    if (const auto* modifier = std::get_if<state::ModifierKey>(&key)) {
        Win32KeyMatch match;
        for (const std::uint32_t virtualKey : modifierKeys(*modifier)) {
            // The flag stays at Any, since the code already tells the side.
            match.push_back({virtualKey});
        }
        return match;
    }
    if (const auto* named = std::get_if<state::NamedKey>(&key)) {
        return namedKeyMatch(*named);
    }
    // Only a character is left by now; std::get would throw for another alternative.
    return characterKeyMatch(std::get<state::CharacterKey>(key).character);
}

}  // namespace zelvar::listener
