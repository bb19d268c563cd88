/*
 * Finds the modifier bits by searching the server's modifier map for known keysyms, then walks the
 * map again to sort its keycodes by those bits. The second walk needs the finished masks, so it
 * comes last. The result is a snapshot and does not follow later changes of the mapping.
 */
#include "X11ModifierMasks.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <initializer_list>

namespace zelvar::listener {

unsigned X11ModifierMasks::maskOf(state::ModifierKey modifier) const {
    switch (modifier) {
        case state::ModifierKey::Ctrl:
            return ctrl;
        case state::ModifierKey::Shift:
            return shift;
        case state::ModifierKey::Alt:
            return alt;
        case state::ModifierKey::Meta:
            return meta;
    }
    return 0;
}

X11ModifierMasks X11ModifierMasks::read(Display* display) {
    X11ModifierMasks masks;
    XModifierKeymap* map = XGetModifierMapping(display);
    // The map is eight rows of max_keypermod keycodes, with 0 for an unused slot. With four per
    // row, index 13 lies in row 3 and gives 1 << 3, which is Mod1Mask. The first row with a match
    // wins, and 0 means that no key carries these keysyms.
    const auto bitHolding = [&](std::initializer_list<KeySym> keysyms) -> unsigned {
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
                if (code == 0) {
                    continue;
                }
                for (const KeySym keysym : keysyms) {
                    if (XkbKeycodeToKeysym(display, code, 0, 0) == keysym) {
                        return 1u << modifier;
                    }
                }
            }
        }
        return 0;
    };
    masks.alt = bitHolding({XK_Alt_L, XK_Alt_R, XK_Meta_L, XK_Meta_R});
    if (masks.alt == 0) {
        masks.alt = Mod1Mask;
    }
    masks.meta = bitHolding({XK_Super_L, XK_Super_R});
    if (masks.meta == 0) {
        masks.meta = Mod4Mask;
    }
    // Two searches, because one returns a single bit and Num Lock and Scroll Lock may sit on
    // different ones.
    masks.locks |= bitHolding({XK_Num_Lock}) | bitHolding({XK_Scroll_Lock});
    masks.levelThree = bitHolding({XK_ISO_Level3_Shift});
    // A bit that also stands for one of the hotkey's modifiers cannot choose a level of its own.
    if ((masks.levelThree & (masks.ctrl | masks.shift | masks.alt | masks.meta | masks.locks)) !=
        0) {
        masks.levelThree = 0;
    }
    // A keycode that stands in several rows is added once for each.
    for (int modifier = 0; modifier < 8; ++modifier) {
        if ((masks.locks & (1u << modifier)) != 0) {
            continue;
        }
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (code == 0) {
                continue;
            }
            masks.shiftingKeycodes.push_back(code);
            if (((masks.alt | masks.meta) & (1u << modifier)) != 0) {
                masks.menuKeycodes.push_back(code);
            }
            if ((masks.levelThree & (1u << modifier)) != 0) {
                masks.levelThreeKeycodes.push_back(code);
            }
        }
    }
    XFreeModifiermap(map);
    return masks;
}

}  // namespace zelvar::listener
