/*
 * Builds the portal's trigger names by giving oneKeyBindingNames() the modifier prefixes and the
 * desktop's name for its refusals.
 */
#include "PlasmaShortcutTriggers.h"

#include "OneKeyBindingNames.h"

namespace zelvar::listener {

std::vector<std::string> plasmaShortcutTriggers(const HotkeyCombination& combination,
                                                const std::string& hotkey) {
    return oneKeyBindingNames(combination, hotkey, "Plasma", {"CTRL+", "ALT+", "SHIFT+", "LOGO+"});
}

}  // namespace zelvar::listener
