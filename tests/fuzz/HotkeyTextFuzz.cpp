// The hotkey text as the listener reads it: splitting and joining give the text back, every name
// the listener accepts is its own canonical name, and the parser fails only with its own failure,
// exactly when a name is unknown.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "HotkeyCombination.h"
#include "HotkeyText.h"
#include "HotkeyTrigger.h"
#include "KeyName.h"
#include "ListenerFailure.h"

using namespace zelvar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto names = state::splitHotkeyText(text);
    FUZZ_REQUIRE(state::joinHotkeyText(names) == text);
    bool allKnown = !names.empty();
    for (const std::string& name : names) {
        const auto key = state::keyFromName(name);
        allKnown = allKnown && key.has_value();
        if (key) {
            FUZZ_REQUIRE(state::keyName(*key) == name);
        }
    }
    try {
        const listener::HotkeyCombination combination = listener::parseHotkeyCombination(text);
        FUZZ_REQUIRE(allKnown);
        // Every modifier counts (both Control keys); a key named twice is one key.
        std::size_t modifierNames = 0;
        for (const std::string& name : names) {
            modifierNames += state::isModifier(*state::keyFromName(name)) ? 1 : 0;
        }
        FUZZ_REQUIRE(combination.modifiers.size() == modifierNames);
        FUZZ_REQUIRE(combination.keys.size() <= names.size() - modifierNames);
        FUZZ_REQUIRE(!listener::planHotkeyTriggers(combination).empty());
    } catch (const listener::ListenerFailure& failure) {
        FUZZ_REQUIRE(failure.code() == listener::kUnknownKeyName);
        FUZZ_REQUIRE(!allKnown);
    }
    return 0;
}
