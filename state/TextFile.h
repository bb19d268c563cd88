#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvar::state {

// The most a state file holds. A hotkey text is a few dozen bytes: a file far longer is none,
// and reading it whole would hold the program up and fill its memory.
inline constexpr std::size_t kLongestStateFile = 4096;

struct FileReadResult {
    std::optional<std::string> content;  // the file's bytes; empty optional on failure
    std::string error;                   // why the read failed
    bool tooLong = false;                // it failed as the file holds more than the most
};

struct FileWriteResult {
    bool written = false;
    std::string error;
};

// Reads the whole file as bytes, with no newline translation; a file longer than
// kLongestStateFile is not read, and is left as it is.
FileReadResult readWholeFile(const std::string& path);

// Reads the whole file and insists on well-formed UTF-8.
FileReadResult readUtf8File(const std::string& path);

// Replaces the whole content with exactly `content`, through a temporary file beside it: a
// failed write leaves the old content whole.
FileWriteResult writeWholeFile(const std::string& path, std::string_view content);

// Removes the temporary files of writeWholeFile in `folder` that a writer killed in the middle of
// its write left behind; those still being written stay.
void removeAbandonedTemporaryFiles(const std::string& folder);

}  // namespace zelvar::state
