#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProgram.h"

namespace zelvar::testing {

// The home of a desktop session that a test starts for an ordinary user: a folder of its own
// (removed at the end) with the session's runtime folder, and the configuration of a session bus
// whose socket lies there, where programs outside the session's /tmp reach it. The desktop
// writes the bus's address to runtime/session-bus once it is up.
class SessionHome {
public:
    explicit SessionHome(const std::string& name);
    ~SessionHome();
    SessionHome(const SessionHome&) = delete;
    SessionHome& operator=(const SessionHome&) = delete;

    // Gives everything in the home to the session's user: once the desktop's own files are in.
    void giveToUser() const;

    // Whether the desktop's bus and Wayland socket are up within `timeout`.
    bool waitUntilUp(std::chrono::seconds timeout);

    // A new folder in the home, the user's own, with an empty state folder in it.
    std::filesystem::path stateFolder(const std::string& name) const;

    // A program run as the session's user, in the session: its environment is the session's,
    // then `desktopEnvironment` and `extraEnvironment` ("NAME=value" each). userCommand() is its
    // command line.
    std::vector<std::string> userCommand(const std::vector<std::string>& command,
                                         const std::vector<std::string>& desktopEnvironment,
                                         const std::vector<std::string>& extraEnvironment) const;
    std::unique_ptr<ChildProgram> start(const std::vector<std::string>& command,
                                        const std::filesystem::path& workingDirectory,
                                        const std::vector<std::string>& desktopEnvironment,
                                        const std::vector<std::string>& extraEnvironment) const;

    // Whether `name` on the session bus offers `interface` at `path` within a while.
    bool offers(const std::string& name, const std::string& path,
                const std::string& interface) const;

    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& runtime() const { return runtime_; }

private:
    std::filesystem::path home_;
    std::filesystem::path runtime_;
    std::string sessionBus_;
    std::string waylandSocket_;
};

}  // namespace zelvar::testing
