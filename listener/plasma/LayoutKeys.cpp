#include "LayoutKeys.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace zelvar::listener {
namespace {

// XKB's key codes are Linux's plus 8.
constexpr unsigned kXkbKeycodeOffset = 8;
// Keys beyond a keyboard's own (XKB's data gives some of them symbols, € among them) reach no X11
// window, which knows key codes up to 255 only.
constexpr xkb_keycode_t kLastKeyboardKey = 255;
constexpr unsigned kLeftShift = 42;
constexpr unsigned kRightAlt = 100;  // AltGr on layouts with a third level

}  // namespace

LayoutKeys::LayoutKeys(const std::string& layout, const std::string& variant) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (context_ == nullptr) {
        return;
    }
    const xkb_rule_names names{.rules = "evdev",
                               .model = "pc105",
                               .layout = layout.c_str(),
                               .variant = variant.c_str(),
                               .options = ""};
    keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

LayoutKeys::~LayoutKeys() {
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

std::optional<LayoutKeys::Chord> LayoutKeys::chordFor(char32_t character) const {
    if (keymap_ == nullptr) {
        return std::nullopt;
    }
    const xkb_keysym_t wanted = xkb_utf32_to_keysym(character);
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    const xkb_mod_index_t levelThree = xkb_keymap_mod_get_index(keymap_, "Mod5");
    std::optional<Chord> best;
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap_);
         keycode <= std::min(xkb_keymap_max_keycode(keymap_), kLastKeyboardKey); ++keycode) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, keycode, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* keysyms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, level, &keysyms) != 1 ||
                keysyms[0] != wanted) {
                continue;
            }
            // The level's modifiers, as Shift and AltGr give them; a level that needs others
            // (Caps Lock, Num Lock) is not typed.
            xkb_mod_mask_t masks[4] = {};
            const std::size_t count =
                xkb_keymap_key_get_mods_for_level(keymap_, keycode, 0, level, masks, 4);
            for (std::size_t index = 0; index < count; ++index) {
                const xkb_mod_mask_t mask = masks[index];
                const xkb_mod_mask_t known = (shift != XKB_MOD_INVALID ? 1u << shift : 0) |
                                             (levelThree != XKB_MOD_INVALID ? 1u << levelThree : 0);
                if ((mask & ~known) != 0) {
                    continue;
                }
                Chord chord;
                if (shift != XKB_MOD_INVALID && (mask & (1u << shift)) != 0) {
                    chord.modifiers.push_back(kLeftShift);
                }
                if (levelThree != XKB_MOD_INVALID && (mask & (1u << levelThree)) != 0) {
                    chord.modifiers.push_back(kRightAlt);
                }
                chord.key = keycode - kXkbKeycodeOffset;
                if (!best || chord.modifiers.size() < best->modifiers.size()) {
                    best = chord;
                }
            }
        }
    }
    return best;
}

}  // namespace zelvar::listener
