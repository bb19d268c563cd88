#include "PlasmaShortcutTriggers.h"

#include <algorithm>
#include <array>

#include "ListenerFailure.h"
#include "XkbKeysymNames.h"

namespace zelvar::listener {

std::vector<std::string> plasmaShortcutTriggers(const HotkeyCombination& combination,
                                                const std::string& hotkey) {
    if (combination.keys.size() != 1) {
        throw ListenerFailure(
            kUnknownKeyName,
            "Plasma cannot bind " + quotedForReport(hotkey) + ": it binds one key with " +
                (combination.keys.empty() ? "modifiers, not modifiers alone"
                                          : "modifiers, not two keys besides them"));
    }
    using state::ModifierKey;
    static constexpr std::array<std::pair<ModifierKey, const char*>, 4> kModifiers = {{
        {ModifierKey::Ctrl, "CTRL+"},
        {ModifierKey::Alt, "ALT+"},
        {ModifierKey::Shift, "SHIFT+"},
        {ModifierKey::Meta, "LOGO+"},
    }};
    std::string modifiers;
    for (const auto& [modifier, name] : kModifiers) {
        if (std::find(combination.modifiers.begin(), combination.modifiers.end(), modifier) !=
            combination.modifiers.end()) {
            modifiers += name;
        }
    }
    std::vector<std::string> triggers;
    for (const std::string& keysym : xkbKeysymNames(combination.keys.front(), "Plasma")) {
        triggers.push_back(modifiers + keysym);
    }
    return triggers;
}

}  // namespace zelvar::listener
