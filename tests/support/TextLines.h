#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zelvar::testing {

inline long lineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// The file's bytes, or "" when it cannot be read.
inline std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace zelvar::testing
