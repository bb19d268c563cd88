/*
 * Turns a parsed hotkey into the texts that sway's bindsym and unbindsym take. A key may have
 * several keysym names, so one hotkey can become several combinations, one for each way of
 * choosing a name per key. Binding and unbinding must use the same list, since sway finds a
 * binding by its keys.
 */
#include "SwayKeyCombination.h"

#include <algorithm>
#include <array>
#include <vector>

#include "XkbKeysymNames.h"

namespace zelvar::listener {
using state::ModifierKey;

std::vector<std::string> swayKeyCombinations(const HotkeyCombination& combination) {
    static constexpr std::array<std::pair<ModifierKey, const char*>, 4> kModifiers = {{
        {ModifierKey::Ctrl, "Ctrl"},
        {ModifierKey::Alt, "Mod1"},
        {ModifierKey::Shift, "Shift"},
        {ModifierKey::Meta, "Mod4"},
    }};
    std::string modifiers;
    // Walking the table and not the hotkey's own list fixes the order and names a repeated
    // modifier once.
    for (const auto& [modifier, name] : kModifiers) {
        if (std::find(combination.modifiers.begin(), combination.modifiers.end(), modifier) !=
            combination.modifiers.end()) {
            modifiers += name;
            modifiers += '+';
        }
    }
    // Every choice of one keysym per key, the first keysyms' first.
    std::vector<std::vector<std::string>> choices = {{}};
    // Each key multiplies the choices: names a1, a2 and then b1, b2 give a1 b1, a2 b1, a1 b2, a2
    // b2. The single empty choice at the start is what the first key extends, and it leaves the
    // modifiers alone when there are no keys.
    for (const state::Key& key : combination.keys) {
        std::vector<std::vector<std::string>> longer;
        for (const std::string& name : xkbKeysymNames(key, "sway")) {
            for (const auto& choice : choices) {
                longer.push_back(choice);
                longer.back().push_back(name);
            }
        }
        choices = std::move(longer);
    }
    std::vector<std::string> combinations;
    for (auto& keys : choices) {
        std::sort(keys.begin(), keys.end());
        std::string text = modifiers;
        for (const std::string& key : keys) {
            text += key + '+';
        }
        // Each part brought its own '+', so one is left over at the end.
        if (!text.empty()) {
            text.pop_back();
        }
        combinations.push_back(text);
    }
    return combinations;
}

std::string swayUnbindCommands(const std::vector<std::string>& combinations) {
    std::string commands;
    for (const std::string& combination : combinations) {
        commands += "unbindsym " + combination + ";";
    }
    return commands;
}

}  // namespace zelvar::listener
