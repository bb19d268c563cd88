/*
 * Converts between UTF-8 bytes and code points, refusing input that is not strictly well formed.
 * decodeOne judges a single sequence, and both decodeUtf8 and firstMalformedUtf8Offset walk the
 * bytes with it, so they agree on what is malformed: one gives up the whole text, the other
 * reports where the walk stopped. encodeUtf8 goes the other way and picks the shortest form for
 * each value.
 */
#include "Utf8.h"

namespace zelvar::state {
namespace {

constexpr bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one sequence at `offset`; returns its length, or 0 when it is malformed.
std::size_t decodeOne(std::string_view bytes, std::size_t offset, char32_t& codePoint) {
    // Read as unsigned char, because plain char may be signed and a lead byte such as 0xE2 would
    // then compare as negative.
    const auto at = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = at(offset);
    std::size_t length = 0;
    // The smallest value that needs this length. E0 80 AF decodes to 0x2F, below 0x800, and is
    // refused as overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        // Continuation bytes, 0xC0, 0xC1 and 0xF5 upwards can start no well-formed sequence.
        return 0;
    }
    // Must come before the loop, which reads up to length - 1 bytes past the lead.
    if (offset + length > bytes.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(at(offset + i))) {
            return 0;
        }
        codePoint = (codePoint << 6) | (at(offset + i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
    std::u32string text;
    // A code point takes at least one byte, so the byte count is enough room.
    text.reserve(bytes.size());
    for (std::size_t offset = 0; offset < bytes.size();) {
        char32_t codePoint = 0;
        const std::size_t length = decodeOne(bytes, offset, codePoint);
        if (length == 0) {
            return std::nullopt;
        }
        text.push_back(codePoint);
        offset += length;
    }
    return text;
}

std::optional<std::size_t> firstMalformedUtf8Offset(std::string_view bytes) {
    for (std::size_t offset = 0; offset < bytes.size();) {
        char32_t codePoint = 0;
        const std::size_t length = decodeOne(bytes, offset, codePoint);
        if (length == 0) {
            return offset;
        }
        offset += length;
    }
    return std::nullopt;
}

// Does not check its input: surrogates and values above U+10FFFF are the caller's to keep out.
std::string encodeUtf8(std::u32string_view text) {
    std::string bytes;
    for (const char32_t c : text) {
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
            bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return bytes;
}

}  // namespace zelvar::state
