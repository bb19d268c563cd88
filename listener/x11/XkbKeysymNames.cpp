/*
 * Turns a key of the shared vocabulary into the keysym names a desktop binds by. A character key
 * converts straight to its keysym; any other key goes through its X11 key pattern, whose order of
 * keysyms becomes the order of the names. Both ways end in one helper that throws when there is no
 * name.
 */
#include "XkbKeysymNames.h"

#include <xkbcommon/xkbcommon.h>

#include <array>

#include "ListenerFailure.h"
#include "X11KeySymbols.h"

namespace zelvar::listener {
namespace {

std::string nameOf(xkb_keysym_t keysym, const state::Key& key, std::string_view desktop) {
    std::array<char, 64> name{};
    // NoSymbol is tested apart because libxkbcommon has a name for it, "NoSymbol", which would
    // otherwise pass as a result.
    if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0) {
        throw ListenerFailure(kUnknownKeyName, "the key " + quotedForReport(state::keyName(key)) +
                                                   " has no keysym that " + std::string(desktop) +
                                                   " could bind");
    }
    return name.data();
}

bool isNumpadKey(const state::Key& key) {
    const auto* named = std::get_if<state::NamedKey>(&key);
    // Relies on the numpad keys standing last in NamedKey: an enumerator added after them would
    // count as numpad.
    return named != nullptr && *named >= state::NamedKey::Numpad0;
}

}  // namespace

std::vector<std::string> xkbKeysymNames(const state::Key& key, std::string_view desktop) {
    if (const auto* character = std::get_if<state::CharacterKey>(&key)) {
        return {nameOf(static_cast<xkb_keysym_t>(keysymForCharacter(character->character)), key,
                       desktop)};
    }
    const X11KeyPattern pattern = keyPatternFor(key);
    if (pattern.keysyms.empty()) {
        // The helper throws for NoSymbol, so no list is returned here.
        return {nameOf(XKB_KEY_NoSymbol, key, desktop)};
    }
    std::vector<std::string> names;
    for (const KeySym keysym : pattern.keysyms) {
        names.push_back(nameOf(static_cast<xkb_keysym_t>(keysym), key, desktop));
        if (!isNumpadKey(key)) {
            break;
        }
    }
    return names;
}

}  // namespace zelvar::listener
