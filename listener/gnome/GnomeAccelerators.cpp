/*
 * Leaves the naming to oneKeyBindingNames and supplies GNOME's modifier spellings.
 */
#include "GnomeAccelerators.h"

#include "OneKeyBindingNames.h"

namespace zelvar::listener {

std::vector<std::string> gnomeAccelerators(const HotkeyCombination& combination,
                                           const std::string& hotkey) {
    // GnomeKeyboardLayer builds its ListenerHandover from the first name returned.
    return oneKeyBindingNames(combination, hotkey, "GNOME Shell",
                              {"<Control>", "<Alt>", "<Shift>", "<Super>"});
}

}  // namespace zelvar::listener
