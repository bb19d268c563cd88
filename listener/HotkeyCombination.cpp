#include "HotkeyCombination.h"

#include <algorithm>
#include <string>

#include "HotkeyText.h"
#include "ListenerFailure.h"
#include "ReportText.h"

namespace zelvar::listener {

HotkeyCombination parseHotkeyCombination(std::string_view hotkey) {
    const std::string quoted = quotedForReport(hotkey);
    if (hotkey.empty()) {
        throw ListenerFailure(kUnknownKeyName, "the hotkey is empty: it names no key");
    }
    HotkeyCombination combination;
    for (const std::string& name : state::splitHotkeyText(hotkey)) {
        const std::optional<state::Key> key = state::keyFromName(name);
        if (!key) {
            throw ListenerFailure(kUnknownKeyName, "hotkey " + quoted + ": unknown key name " +
                                                       quotedForReport(name));
        }
        if (const auto* modifier = std::get_if<state::ModifierKey>(&*key)) {
            combination.modifiers.push_back(*modifier);
        } else if (std::find(combination.keys.begin(), combination.keys.end(), *key) ==
                   combination.keys.end()) {
            combination.keys.push_back(*key);
        }
    }
    return combination;
}

}  // namespace zelvar::listener
