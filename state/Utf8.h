#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvar::state {

// Strict decoding: overlong forms, surrogates, values above U+10FFFF and truncated sequences are
// all malformed.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// Offset of the first byte that does not start a well-formed sequence, or nothing when all is well.
std::optional<std::size_t> firstMalformedUtf8Offset(std::string_view bytes);

std::string encodeUtf8(std::u32string_view text);

}  // namespace zelvar::state
