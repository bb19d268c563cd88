#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvar::state {

inline constexpr std::string_view kKeyNameSeparator = " + ";

// Splits a hotkey text back into its key names. No name contains the separator, so cutting at each
// leftmost separator recovers names such as " " (the space bar), "+" and "page up"; an empty name
// (a key without a label) comes back as "". The empty text has no names.
std::vector<std::string> splitHotkeyText(std::string_view text);

std::string joinHotkeyText(const std::vector<std::string>& names);

// The hotkey file's text without the one line break (LF or CRLF) that editors end a file with,
// which is no part of the hotkey.
std::string_view withoutFinalLineBreak(std::string_view text);

}  // namespace zelvar::state
