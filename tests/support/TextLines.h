#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace zelvar::testing {

inline long lineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// How many whole lines of `text` are exactly `line`, with or without a carriage return before the
// line feed (as a Windows program writes them).
inline int countLines(std::string text, const std::string& line) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    int count = 0;
    for (auto at = text.find(line + "\n"); at != std::string::npos;
         at = text.find(line + "\n", at + 1)) {
        count += (at == 0 || text[at - 1] == '\n') ? 1 : 0;
    }
    return count;
}

// The file's bytes, or "" when it cannot be read.
inline std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The file's bytes, or nothing when there is no file.
inline std::optional<std::string> readFileIfPresent(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return readFileBytes(path);
}

}  // namespace zelvar::testing
