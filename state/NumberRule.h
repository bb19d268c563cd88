#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvar::state {

// Reads a whole text as an integer: Unicode white space at both ends is dropped, then an optional
// sign and either decimal digits or 0x/0X and hexadecimal digits. Anything else, or a value that
// does not fit, gives no value.
std::optional<std::int64_t> parseInteger(std::string_view utf8Text);

}  // namespace zelvar::state
