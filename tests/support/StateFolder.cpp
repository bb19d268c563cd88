/*
 * Makes a randomly named folder under the system's temporary directory and removes the whole tree
 * with the object.
 */
#include "StateFolder.h"

#include "TextLines.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zelvar::testing {

StateFolder::StateFolder() {
    // A new folder of a random name; create_directory says whether it was new.
    std::random_device random;
    // A name already taken makes create_directory return false, so an existing folder is not
    // adopted but another name tried.
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / ("zelvar-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            root_ = candidate;
        }
    }
    if (root_.empty()) {
        throw std::runtime_error("cannot make a state folder");
    }
    std::filesystem::create_directory(root_ / "assets");
}

StateFolder::~StateFolder() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ignored);
}

std::optional<std::string> StateFolder::read(const std::string& name) const {
    return readFileIfPresent(file(name));
}

void StateFolder::write(const std::string& name, const std::string& content) const {
    // Binary mode keeps line endings as given on every platform.
    std::ofstream(file(name), std::ios::binary | std::ios::trunc) << content;
}

}  // namespace zelvar::testing
