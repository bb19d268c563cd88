// The strict UTF-8 read: what it accepts it gives back byte for byte when encoded again; what it
// refuses has a first bad offset, and everything before that offset is well formed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = zelvar::state::decodeUtf8(bytes);
    const auto malformed = zelvar::state::firstMalformedUtf8Offset(bytes);
    FUZZ_REQUIRE(decoded.has_value() != malformed.has_value());
    if (decoded) {
        FUZZ_REQUIRE(zelvar::state::encodeUtf8(*decoded) == bytes);
        for (const char32_t c : *decoded) {
            FUZZ_REQUIRE(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
        }
    } else {
        FUZZ_REQUIRE(*malformed < size);
        FUZZ_REQUIRE(zelvar::state::decodeUtf8(bytes.substr(0, *malformed)).has_value());
    }
    return 0;
}
