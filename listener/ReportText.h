#pragma once

#include <string>
#include <string_view>

namespace zelvar::listener {

// A text from outside (the hotkey, a key name) as the listener's one-line reports show it: in
// double quotes, with line breaks, other control characters, quotes, backslashes and bytes that
// are no UTF-8 escaped, and a long text cut short with its length in bytes.
std::string quotedForReport(std::string_view text);

}  // namespace zelvar::listener
