/*
 * Parses an integer in stages, each taking its part off the front or the ends of the text: white
 * space, one sign, a hexadecimal prefix, then digits to the end. A failure at any stage gives no
 * value, never the part read so far.
 */
#include "NumberRule.h"

#include <limits>
#include <string>

#include "Utf8.h"

namespace zelvar::state {
namespace {

bool isUnicodeWhiteSpace(char32_t c) {
    switch (c) {
        case 0x0009:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0020:
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        // Trims a byte order mark as well.
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

int digitValue(char32_t c, unsigned base) {
    int value = -1;
    if (c >= U'0' && c <= U'9') {
        value = static_cast<int>(c - U'0');
    } else if (c >= U'a' && c <= U'f') {
        value = static_cast<int>(c - U'a') + 10;
    } else if (c >= U'A' && c <= U'F') {
        value = static_cast<int>(c - U'A') + 10;
    }
    // The base decides last: "a" is worth 10, which passes in base 16 and gives -1 in base 10.
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view utf8Text) {
    const std::optional<std::u32string> decoded = decodeUtf8(utf8Text);
    if (!decoded) {
        return std::nullopt;
    }
    std::u32string_view text = *decoded;
    while (!text.empty() && isUnicodeWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isUnicodeWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }

    bool negative = false;
    if (!text.empty() && (text.front() == U'+' || text.front() == U'-')) {
        negative = text.front() == U'-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    // At least one character must follow the prefix: "0x" alone stays decimal and fails at the
    // "x". The sign is already gone, so "-0x10" is -16.
    if (text.size() > 2 && text[0] == U'0' && (text[1] == U'x' || text[1] == U'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }

    // Accumulate the magnitude unsigned so that the most negative value is reachable and no step
    // can overflow a signed type.
    const std::uint64_t limit =
        negative ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    for (const char32_t c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) {
            return std::nullopt;
        }
        // Tests magnitude * base + digit > limit without computing a product that could wrap. For
        // a positive decimal at 922337203685477580, a next digit 7 just fits and 8 is refused.
        if (magnitude > (limit - static_cast<unsigned>(digit)) / base) {
            return std::nullopt;
        }
        magnitude = magnitude * base + static_cast<unsigned>(digit);
    }
    if (negative) {
        // A magnitude of 2^63 does not fit the signed type, so one is taken off before the cast
        // and again after negating. Zero is kept apart because subtracting one from it would wrap.
        return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
    }
    return static_cast<std::int64_t>(magnitude);
}

}  // namespace zelvar::state
