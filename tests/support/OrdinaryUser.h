#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvar::testing {

// The unprivileged user that tests run programs as, where root will not do or would prove
// nothing: nobody.
inline constexpr uid_t kOrdinaryUser = 65534;
inline constexpr gid_t kOrdinaryGroup = 65534;

// The command line that runs `command` as that user with no environment but `environment`
// ("NAME=value" each); its first word is the program to start.
inline std::vector<std::string> asOrdinaryUser(const std::vector<std::string>& environment,
                                               const std::vector<std::string>& command) {
    std::vector<std::string> full = {"/usr/bin/setpriv",
                                     "--reuid=" + std::to_string(kOrdinaryUser),
                                     "--regid=" + std::to_string(kOrdinaryGroup),
                                     "--clear-groups",
                                     "--",
                                     "/usr/bin/env",
                                     "-i"};
    full.insert(full.end(), environment.begin(), environment.end());
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

// Gives `path` to that user; whether it could.
inline bool giveToOrdinaryUser(const std::filesystem::path& path) {
    return ::chown(path.c_str(), kOrdinaryUser, kOrdinaryGroup) == 0;
}

// The same for a session's files, which the session cannot do without: throws when it cannot.
inline void ownByOrdinaryUser(const std::filesystem::path& path) {
    if (!giveToOrdinaryUser(path)) {
        throw std::runtime_error("cannot give " + path.string() + " to the session's user");
    }
}

}  // namespace zelvar::testing
