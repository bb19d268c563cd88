#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "TextFile.h"

namespace zelvar::state {

// The GUI's operations on the state files. None of them fails to its caller: each prints a
// diagnostic line on `diagnostics` where a failure must be told, and returns its neutral default.

// The hotkey file's content unchanged, or "" when it cannot be read as UTF-8.
std::string loadCurrentHotkey(std::ostream& diagnostics);
// The same read, telling a failed read (no content) from an empty file (""), and a file too long
// to be read from the other failures.
FileReadResult readCurrentHotkey(std::ostream& diagnostics);

// Nothing when written, or why the hotkey file could not be written.
std::optional<std::string> writeHotkey(std::string_view text, std::ostream& diagnostics);

// The PID file's content by the number rule: no number when the file holds none, and why it
// could not be read when it could not (an empty error when it was read).
struct PidFileNumber {
    std::optional<std::int64_t> number;
    std::string error;
};
PidFileNumber readPidNumber();

// The same number; nothing when the file is unreadable or holds no number.
std::optional<std::int64_t> loadPID(std::ostream& diagnostics);

// Yes exactly when the whole new-user file, lower-cased, is "true"; yes when it cannot be read.
bool isNewUser();

// Nothing when written, or why the new-user file could not be written.
std::optional<std::string> setNewUser(std::ostream& diagnostics);

}  // namespace zelvar::state
