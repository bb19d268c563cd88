/*
 * Turns a combination into one trigger for each key that may be pressed last, with what must
 * already be down at that moment. Repeated modifiers are counted first, and each trigger then
 * takes its requirements from those counts. A combination with no keys at all gives no triggers.
 */
#include "HotkeyTrigger.h"

#include <algorithm>
#include <map>

namespace zelvar::listener {
namespace {

using state::ModifierKey;

std::map<ModifierKey, int> countModifiers(const std::vector<ModifierKey>& modifiers) {
    std::map<ModifierKey, int> counts;
    for (const ModifierKey modifier : modifiers) {
        ++counts[modifier];
    }
    return counts;
}

// The modifiers active and the modifier keys held when `pressed` goes down last.
void addModifierRequirements(const std::map<ModifierKey, int>& counts,
                             const std::optional<ModifierKey>& pressed, HotkeyTrigger& trigger) {
    for (const auto& [modifier, count] : counts) {
        // The key being pressed is not among those already down: for "ctrl + ctrl" the count is 2,
        // so one Ctrl must be down before the other is pressed.
        const int alreadyDown = count - (pressed == modifier ? 1 : 0);
        if (alreadyDown >= 1) {
            trigger.modifiers.push_back(modifier);
        }
        // The modifiers list names a modifier once and cannot ask for two, so "ctrl + ctrl + a"
        // also puts Ctrl with count 2 into held.
        if (alreadyDown >= 2) {
            trigger.held.push_back({modifier, alreadyDown});
        }
    }
}

}  // namespace

std::vector<HotkeyTrigger> planHotkeyTriggers(const HotkeyCombination& combination) {
    const std::map<ModifierKey, int> counts = countModifiers(combination.modifiers);
    std::vector<HotkeyTrigger> triggers;
    if (!combination.keys.empty()) {
        for (const state::Key& key : combination.keys) {
            HotkeyTrigger trigger{key, {}, {}};
            addModifierRequirements(counts, std::nullopt, trigger);
            for (const state::Key& other : combination.keys) {
                if (other != key) {
                    trigger.held.push_back({other, 1});
                }
            }
            triggers.push_back(std::move(trigger));
        }
        return triggers;
    }
    for (const auto& [modifier, count] : counts) {
        HotkeyTrigger trigger{modifier, {}, {}};
        addModifierRequirements(counts, modifier, trigger);
        triggers.push_back(std::move(trigger));
    }
    return triggers;
}

}  // namespace zelvar::listener
