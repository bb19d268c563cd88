#include "StateFolder.h"

#include "TextLines.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zelvar::testing {

StateFolder::StateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvar-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    std::filesystem::create_directory(root_ / "assets");
}

StateFolder::~StateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::optional<std::string> StateFolder::read(const std::string& name) const {
    if (!std::filesystem::exists(file(name))) {
        return std::nullopt;
    }
    return readFileBytes(file(name));
}

void StateFolder::write(const std::string& name, const std::string& content) const {
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << content;
}

}  // namespace zelvar::testing
