#include "SwayKeyCombination.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <vector>

#include "ListenerFailure.h"
#include "X11KeySymbols.h"

namespace zelvar::listener {
namespace {

using state::ModifierKey;

std::string nameOf(xkb_keysym_t keysym, const state::Key& key) {
    std::array<char, 64> name{};
    if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0) {
        throw ListenerFailure(kUnknownKeyName, "the key " + quotedForReport(state::keyName(key)) +
                                                   " has no keysym that sway could bind");
    }
    return name.data();
}

bool isNumpadKey(const state::Key& key) {
    const auto* named = std::get_if<state::NamedKey>(&key);
    return named != nullptr && *named >= state::NamedKey::Numpad0;
}

// The keysyms that sway matches the key by: a character key's own, a named key's first, and a
// numpad key's with and without Num Lock.
std::vector<std::string> keysymNames(const state::Key& key) {
    if (const auto* character = std::get_if<state::CharacterKey>(&key)) {
        return {nameOf(static_cast<xkb_keysym_t>(keysymForCharacter(character->character)), key)};
    }
    const X11KeyPattern pattern = keyPatternFor(key);
    if (pattern.keysyms.empty()) {
        return {nameOf(XKB_KEY_NoSymbol, key)};
    }
    std::vector<std::string> names;
    for (const KeySym keysym : pattern.keysyms) {
        names.push_back(nameOf(static_cast<xkb_keysym_t>(keysym), key));
        if (!isNumpadKey(key)) {
            break;
        }
    }
    return names;
}

}  // namespace

std::vector<std::string> swayKeyCombinations(const HotkeyCombination& combination) {
    static constexpr std::array<std::pair<ModifierKey, const char*>, 4> kModifiers = {{
        {ModifierKey::Ctrl, "Ctrl"},
        {ModifierKey::Alt, "Mod1"},
        {ModifierKey::Shift, "Shift"},
        {ModifierKey::Meta, "Mod4"},
    }};
    std::string modifiers;
    for (const auto& [modifier, name] : kModifiers) {
        if (std::find(combination.modifiers.begin(), combination.modifiers.end(), modifier) !=
            combination.modifiers.end()) {
            modifiers += name;
            modifiers += '+';
        }
    }
    // Every choice of one keysym per key, the first keysyms' first.
    std::vector<std::vector<std::string>> choices = {{}};
    for (const state::Key& key : combination.keys) {
        std::vector<std::vector<std::string>> longer;
        for (const std::string& name : keysymNames(key)) {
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
