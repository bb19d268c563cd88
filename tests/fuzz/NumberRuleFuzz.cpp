// The number rule: a number it reads, written out again, reads as the same number; plain decimal
// digits within range read as their value; it never reads a number from text without a digit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "NumberRule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = zelvar::state::parseInteger(text);
    if (value) {
        FUZZ_REQUIRE(zelvar::state::parseInteger(std::to_string(*value)) == value);
        FUZZ_REQUIRE(text.find_first_of("0123456789") != std::string::npos);
    }
    if (!text.empty() && text.size() <= 18 &&
        text.find_first_not_of("0123456789") == std::string::npos) {
        FUZZ_REQUIRE(value == std::stoll(text));
    }
    return 0;
}
