/*
 * Reads and writes the small state files for the GUI, on top of the whole-file functions of
 * TextFile. Failures come back as values: the functions given a stream also print the reason
 * there, while readPidNumber() and isNewUser() print nothing.
 */
#include "StateFileOperations.h"

#include <algorithm>
#include <ostream>

#include "NumberRule.h"
#include "StatePaths.h"
#include "TextFile.h"

namespace zelvar::state {

FileReadResult readCurrentHotkey(std::ostream& diagnostics) {
    FileReadResult read = readUtf8File(kHotkeyFilePath);
    if (!read.content) {
        diagnostics << "Error loading hotkey: " << read.error << '\n';
    }
    return read;
}

std::string loadCurrentHotkey(std::ostream& diagnostics) {
    // An unreadable file and an empty one both end as "" here; readCurrentHotkey() keeps them
    // apart.
    return readCurrentHotkey(diagnostics).content.value_or(std::string());
}

std::optional<std::string> writeHotkey(std::string_view text, std::ostream& diagnostics) {
    const FileWriteResult written = writeWholeFile(kHotkeyFilePath, text);
    if (!written.written) {
        diagnostics << "Error writing to file: " << written.error << '\n';
        return written.error;
    }
    return std::nullopt;
}

PidFileNumber readPidNumber() {
    const FileReadResult read = readUtf8File(kPidFilePath);
    if (!read.content) {
        return PidFileNumber{std::nullopt, read.error};
    }
    // A file that was read but holds no number gives neither number nor error, so loadPID()
    // returns nothing without printing a line.
    return PidFileNumber{parseInteger(*read.content), std::string()};
}

std::optional<std::int64_t> loadPID(std::ostream& diagnostics) {
    const PidFileNumber read = readPidNumber();
    if (!read.error.empty()) {
        diagnostics << "Error loading PID: " << read.error << '\n';
    }
    return read.number;
}

bool isNewUser() {
    const FileReadResult read = readUtf8File(kNewUserFilePath);
    if (!read.content) {
        return true;
    }
    // Only an ASCII "true" in any case can match, so ASCII lower-casing is exact here.
    std::string lowered = *read.content;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    // The whole content is compared, so "TRUE" matches but "true" followed by a line break does
    // not.
    return lowered == "true";
}

std::optional<std::string> setNewUser(std::ostream& diagnostics) {
    const FileWriteResult written = writeWholeFile(kNewUserFilePath, "false");
    if (!written.written) {
        diagnostics << "Error writing to file: " << written.error << '\n';
        return written.error;
    }
    return std::nullopt;
}

}  // namespace zelvar::state
