#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zelvar::testing {

// What a shortcut file holds, read from its bytes as the shell link format lays them out
// ([MS-SHLLINK]): the target from the link information's local path, and the working directory
// and arguments from the string data. (ASCII only, as the tests' folders and hotkeys are.)
struct Shortcut {
    std::string target;
    std::string workingDirectory;
    std::string arguments;
};

std::optional<Shortcut> readShortcut(const std::filesystem::path& file);

}  // namespace zelvar::testing
