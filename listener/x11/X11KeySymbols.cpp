/*
 * Translates keys of the shared vocabulary into what an X keyboard mapping lists for them.
 * keyPatternFor() turns a modifier or named key into a list of keysyms, and a character key into
 * the characters its key may type. X11KeyPattern::matches() then tests one keysym of the mapping
 * against either list. keysymForCharacter() goes the other way, from a character to a keysym.
 */
#include "X11KeySymbols.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace zelvar::listener {
namespace {

using state::ModifierKey;
using state::NamedKey;

// Left and right keys are both listed, so either side satisfies the modifier. Alt includes the
// Meta keysyms, while ModifierKey::Meta means the Super keys.
std::vector<KeySym> keysymsForModifier(ModifierKey modifier) {
    switch (modifier) {
        case ModifierKey::Ctrl:
            return {XK_Control_L, XK_Control_R};
        case ModifierKey::Shift:
            return {XK_Shift_L, XK_Shift_R};
        case ModifierKey::Alt:
            return {XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R};
        case ModifierKey::Meta:
            return {XK_Super_L, XK_Super_R};
    }
    return {};
}

std::vector<KeySym> keysymsForNamedKey(NamedKey key) {
    const auto index = static_cast<int>(key);
    if (key >= NamedKey::F1 && key <= NamedKey::F24) {
        // Counts up from XK_F1, so the enum must keep F1 to F24 consecutive and in order: F5 is
        // offset 4 and gives XK_F1 + 4, which is XK_F5.
        return {static_cast<KeySym>(XK_F1 + (index - static_cast<int>(NamedKey::F1)))};
    }
    if (key >= NamedKey::Numpad0 && key <= NamedKey::Numpad9) {
        // Ordered by digit, 0 to 9, because the digit is the index below: 7 gives XK_KP_7 with Num
        // Lock and XK_KP_Home without it.
        static constexpr KeySym kWithoutNumLock[] = {
            XK_KP_Insert, XK_KP_End,   XK_KP_Down, XK_KP_Next, XK_KP_Left,
            XK_KP_Begin,  XK_KP_Right, XK_KP_Home, XK_KP_Up,   XK_KP_Prior};
        const int digit = index - static_cast<int>(NamedKey::Numpad0);
        return {static_cast<KeySym>(XK_KP_0 + digit), kWithoutNumLock[digit]};
    }
    switch (key) {
        case NamedKey::Enter:
            return {XK_Return};
        case NamedKey::Escape:
            return {XK_Escape};
        case NamedKey::Tab:
            // Layouts commonly put XK_ISO_Left_Tab on the Tab key's Shift level.
            return {XK_Tab, XK_ISO_Left_Tab};
        case NamedKey::Backspace:
            return {XK_BackSpace};
        case NamedKey::Delete:
            return {XK_Delete};
        case NamedKey::Insert:
            return {XK_Insert};
        case NamedKey::Home:
            return {XK_Home};
        case NamedKey::End:
            return {XK_End};
        case NamedKey::PageUp:
            return {XK_Prior};
        case NamedKey::PageDown:
            return {XK_Next};
        case NamedKey::ArrowUp:
            return {XK_Up};
        case NamedKey::ArrowDown:
            return {XK_Down};
        case NamedKey::ArrowLeft:
            return {XK_Left};
        case NamedKey::ArrowRight:
            return {XK_Right};
        case NamedKey::CapsLock:
            return {XK_Caps_Lock};
        case NamedKey::NumLock:
            return {XK_Num_Lock};
        case NamedKey::ScrollLock:
            return {XK_Scroll_Lock};
        case NamedKey::PrintScreen:
            return {XK_Print, XK_Sys_Req};
        case NamedKey::Pause:
            return {XK_Pause, XK_Break};
        case NamedKey::ContextMenu:
            return {XK_Menu};
        case NamedKey::NumpadAdd:
            return {XK_KP_Add};
        case NamedKey::NumpadSubtract:
            return {XK_KP_Subtract};
        case NamedKey::NumpadMultiply:
            return {XK_KP_Multiply};
        case NamedKey::NumpadDivide:
            return {XK_KP_Divide};
        case NamedKey::NumpadDecimal:
            // XK_KP_Separator is listed for NumpadComma too, so a key carrying it matches both
            // names.
            return {XK_KP_Decimal, XK_KP_Delete, XK_KP_Separator};
        case NamedKey::NumpadEnter:
            return {XK_KP_Enter};
        case NamedKey::NumpadEqual:
            return {XK_KP_Equal};
        case NamedKey::NumpadComma:
            return {XK_KP_Separator};
        default:
            // With no keysyms and no characters, the pattern matches nothing, so such a key is
            // found on no layout.
            return {};
    }
}

}  // namespace

KeySym keysymForCharacter(char32_t character) {
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
    // Unicode keysyms are the code point with 0x01000000 added: U+1E9E becomes 0x01001E9E.
    return keysym != XKB_KEY_NoSymbol ? keysym : 0x01000000 | character;
}

bool X11KeyPattern::matches(KeySym keysym) const {
    // NoSymbol marks an empty place in the mapping and must not count as a key.
    if (keysym == NoSymbol) {
        return false;
    }
    if (std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end()) {
        return true;
    }
    // The keypad's and other function keysyms also convert to characters ("numpad 1" gives
    // "1"), but they are keys of their own names.
    if (characters.empty() || (keysym >= 0xFF00 && keysym <= 0xFFFF)) {
        // Named keys and modifiers end here, as their patterns have no characters.
        return false;
    }
    const char32_t typed = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
    // Zero means the keysym types no character. Comparing characters rather than keysyms lets a
    // legacy and a Unicode keysym for the same character both match.
    return typed != 0 && std::find(characters.begin(), characters.end(), typed) != characters.end();
}

X11KeyPattern keyPatternFor(const state::Key& key) {
    if (const auto* modifier = std::get_if<ModifierKey>(&key)) {
        return {keysymsForModifier(*modifier), {}};
    }
    if (const auto* named = std::get_if<NamedKey>(&key)) {
        return {keysymsForNamedKey(*named), {}};
    }
    // std::get throws if the key holds anything but a character, so the two cases above must
    // return first.
    const char32_t character = std::get<state::CharacterKey>(key).character;
    X11KeyPattern pattern{{}, {character}};
    // Letters are stored lower case; a layout lists the key under either case.
    KeySym lower = 0;
    // For "a" the variants are "a" and "A", and only "A" is added. For "1" both equal the
    // character itself, so the pattern keeps one entry.
    KeySym upper = 0;
    XConvertCase(keysymForCharacter(character), &lower, &upper);
    for (const KeySym variant : {lower, upper}) {
        const char32_t other = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(variant));
        if (other != 0 && other != character) {
            pattern.characters.push_back(other);
        }
    }
    return pattern;
}

}  // namespace zelvar::listener
