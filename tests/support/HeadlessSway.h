#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProgram.h"

namespace zelvar::testing {

// A sway session of its own without a screen, for an ordinary user (sway refuses root): its
// home, runtime folder, IPC socket and Wayland socket belong to it alone, so sessions of
// several tests do not meet. A keyboard is plugged in for as long as it runs: without one the
// seat has no keyboard, and the keys of a virtual keyboard made just then could come before the
// focused window has taken up the keyboard that the seat gains.
class HeadlessSway {
public:
    HeadlessSway();  // throws when sway does not come up
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // A new folder in the session's home, the user's own, with an empty state folder in it.
    std::filesystem::path stateFolder(const std::string& name) const;

    // A program run as the session's user, in the session, in `workingDirectory`.
    std::unique_ptr<ChildProgram> start(
        const std::vector<std::string>& command, const std::filesystem::path& workingDirectory,
        const std::vector<std::string>& extraEnvironment = {}) const;
    // The same run to its end; its exit status.
    std::optional<int> run(const std::vector<std::string>& command,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // What a program run as the user printed, once it has ended (swaymsg's answers).
    std::string output(const std::vector<std::string>& command) const;
    // A file of the user's with this content.
    void writeUserFile(const std::filesystem::path& path, const std::string& content) const;

    // The session's user presses ctrl and alt, types `key` and lets go after `holdMs`.
    void pressWithCtrlAlt(const std::string& key, int holdMs = 0) const;

    const std::filesystem::path& ipcSocket() const { return ipcSocket_; }
    std::filesystem::path waylandSocket() const { return runtime_ / waylandSocket_; }
    bool running() { return sway_->running(); }
    ChildProgram& compositor() { return *sway_; }

private:
    std::vector<std::string> userCommand(const std::vector<std::string>& command,
                                         const std::vector<std::string>& extraEnvironment) const;

    std::filesystem::path home_;
    std::filesystem::path runtime_;
    std::filesystem::path ipcSocket_;
    std::string waylandSocket_;
    std::unique_ptr<ChildProgram> sway_;
    std::unique_ptr<ChildProgram> keyboard_;
};

}  // namespace zelvar::testing
