// The recorder's check: whatever the text, an accepted one holds a modifier as a whole word, has
// two to seven space-separated pieces and no "meta", and the listener reads it; a refused one says
// which rule refused it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "FuzzCheck.h"
#include "HotkeyCombination.h"
#include "HotkeyRules.h"
#include "ListenerFailure.h"

namespace {

// The rule as it was first written, as an ECMAScript pattern ("." stops at line breaks, \b sits
// between ASCII word characters and others): the check must say exactly what it says. It
// backtracks, so it is asked only about short texts.
bool acceptedByThePattern(const std::string& text) {
    static const std::regex pattern("(?=.*\\b(ctrl|alt|shift)\\b)(?=.*[a-zA-Z])",
                                    std::regex::ECMAScript);
    return std::regex_search(text, pattern);
}

constexpr std::size_t kLongestForThePattern = 8;

bool listenerReads(const std::string& text) {
    try {
        zelvar::listener::parseHotkeyCombination(text);
        return true;
    } catch (const zelvar::listener::ListenerFailure&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelvar::state;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto refusal = hotkeyRefusal(text);
    if (size <= kLongestForThePattern) {
        const bool patternRefuses = refusal && *refusal == kNeedsModifierRefusal;
        FUZZ_REQUIRE(patternRefuses == !acceptedByThePattern(text));
    }
    const auto pieces = std::count(text.begin(), text.end(), ' ') + 1;
    if (!refusal) {
        FUZZ_REQUIRE(pieces >= 2 && pieces <= 7);
        FUZZ_REQUIRE(text.find("meta") == std::string::npos);
        FUZZ_REQUIRE(listenerReads(text));
        if (size <= kLongestForThePattern) {
            static const std::regex modifier("\\b(ctrl|alt|shift)\\b");
            FUZZ_REQUIRE(std::regex_search(text, modifier));
        }
    } else {
        FUZZ_REQUIRE(!refusal->empty());
        if (*refusal == kTooFewKeysRefusal) {
            FUZZ_REQUIRE(pieces == 1);
        }
        if (*refusal == kTooManyKeysRefusal) {
            FUZZ_REQUIRE(pieces >= 8);
        }
        if (*refusal == kNamelessKeyRefusal) {
            FUZZ_REQUIRE(!listenerReads(text));
        }
    }
    return 0;
}
