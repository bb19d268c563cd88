#include "ReportText.h"

#include <cstdio>

#include "Utf8.h"

namespace zelvar::listener {
namespace {

constexpr std::size_t kLongest = 64;      // bytes shown whole
constexpr std::size_t kShownOfLong = 48;  // bytes shown of a longer text

std::string hexByte(unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

// The length of the UTF-8 sequence at the start of `rest`, or 0 when it is malformed.
std::size_t sequenceLength(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest.front());
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length > rest.size() || (length == 1 && lead >= 0x80)) {
        return 0;
    }
    return state::decodeUtf8(rest.substr(0, length)) ? length : 0;
}

}  // namespace

std::string quotedForReport(std::string_view text) {
    const bool cut = text.size() > kLongest;
    const std::string_view shown = cut ? text.substr(0, kShownOfLong) : text;
    std::string quoted = "\"";
    for (std::size_t at = 0; at < shown.size();) {
        const auto byte = static_cast<unsigned char>(shown[at]);
        const std::size_t length = sequenceLength(shown.substr(at));
        if (length == 0) {
            // Malformed, or a character the cut went through: its bytes as they are.
            quoted += hexByte(byte);
            ++at;
            continue;
        }
        if (byte == '\n') {
            quoted += "\\n";
        } else if (byte == '\r') {
            quoted += "\\r";
        } else if (byte == '\t') {
            quoted += "\\t";
        } else if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == 0x7F) {
            quoted += hexByte(byte);
        } else {
            quoted += shown.substr(at, length);
        }
        at += length;
    }
    quoted += '"';
    if (cut) {
        quoted.insert(quoted.size() - 1, "\xE2\x80\xA6");  // …
        quoted += " (" + std::to_string(text.size()) + " bytes)";
    }
    return quoted;
}

}  // namespace zelvar::listener
