#pragma once

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace zelvar::testing {

// A name as Windows compares it: without case.
inline std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One file or folder of `under`, whatever the case of its name (Wine keeps the case a name was
// made with; Windows compares names without it, this file system does not); `under / name` when
// there is none.
inline std::filesystem::path entryWhateverCase(const std::filesystem::path& under,
                                               const std::string& name) {
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(under, failure)) {
        if (lowered(entry.path().filename().string()) == lowered(name)) {
            return entry.path();
        }
    }
    return under / name;
}

// The prefix's user folder: Wine names it after the account, whatever $USER says.
inline std::filesystem::path wineUserFolder(const std::filesystem::path& prefix) {
    const passwd* account = ::getpwuid(::getuid());
    return prefix / "drive_c" / "users" / (account != nullptr ? account->pw_name : "root");
}

}  // namespace zelvar::testing
