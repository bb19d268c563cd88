#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvar::state {

// What the listener says on its error output when Windows keeps the hotkey or the typing from
// the window in front. The window that started the listener shows the same words as a notice.
inline const std::string kElevatedWindowRemark =
    "The window in front runs as administrator, and Windows keeps the hotkey from it: run the "
    "listener as administrator to type there.";
inline const std::string kTypingRefusedRemark =
    "Windows did not let the listener type into the window in front: if its program runs as "
    "administrator, run the listener as administrator to type there.";

// The listener's lines carry its name first.
inline const std::string kListenerLinePrefix = "quorvel: ";

// The notice for one line of the listener's error output, or none for a line the window does not
// show.
std::optional<std::string> remarkInListenerLine(std::string_view line);

}  // namespace zelvar::state
