#pragma once

#include <algorithm>
#include <string>

namespace zelvar::testing {

inline long lineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

}  // namespace zelvar::testing
