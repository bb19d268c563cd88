#include "OneKeyBindingNames.h"

#include <algorithm>

#include "ListenerFailure.h"
#include "XkbKeysymNames.h"

namespace zelvar::listener {

std::vector<std::string> oneKeyBindingNames(const HotkeyCombination& combination,
                                            const std::string& hotkey, std::string_view desktop,
                                            const std::array<const char*, 4>& modifierNames) {
    if (combination.keys.size() != 1) {
        throw ListenerFailure(
            kUnknownKeyName,
            std::string(desktop) + " cannot bind " + quotedForReport(hotkey) +
                ": it binds one key with " +
                (combination.keys.empty() ? "modifiers, not modifiers alone"
                                          : "modifiers, not two keys besides them"));
    }
    using state::ModifierKey;
    static constexpr std::array<ModifierKey, 4> kOrder = {ModifierKey::Ctrl, ModifierKey::Alt,
                                                          ModifierKey::Shift, ModifierKey::Meta};
    std::string modifiers;
    for (std::size_t index = 0; index < kOrder.size(); ++index) {
        if (std::find(combination.modifiers.begin(), combination.modifiers.end(), kOrder[index]) !=
            combination.modifiers.end()) {
            modifiers += modifierNames[index];
        }
    }
    std::vector<std::string> names;
    for (const std::string& keysym : xkbKeysymNames(combination.keys.front(), desktop)) {
        names.push_back(modifiers + keysym);
    }
    return names;
}

}  // namespace zelvar::listener
