#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "SessionHome.h"

namespace zelvar::testing {

// GNOME Shell on Wayland without a screen, for an ordinary user, with a session bus, home and
// runtime folder of its own (tests/listener/gnome/headless-gnome.sh). `extensions` are the uuids
// of the extensions it is to load, found in each of `dataFolders`/gnome-shell/extensions as well
// as where the system keeps them. Where ZELVAR_GNOME_ROOT names a newer Debian's tree, the shell
// is that tree's; the session's other programs are always this machine's.
class HeadlessGnome {
public:
    HeadlessGnome(const std::vector<std::filesystem::path>& dataFolders,
                  const std::vector<std::string>& extensions);  // throws when it does not come up
    ~HeadlessGnome();
    HeadlessGnome(const HeadlessGnome&) = delete;
    HeadlessGnome& operator=(const HeadlessGnome&) = delete;

    // A new folder in the session's home, the user's own, with an empty state folder in it.
    std::filesystem::path stateFolder(const std::string& name) const {
        return home_.stateFolder(name);
    }

    // A program run as the session's user, in the session ("NAME=value" each in
    // `extraEnvironment`, last). Its X11 programs reach the session's XWayland once that is up.
    std::unique_ptr<ChildProgram> start(
        const std::vector<std::string>& command, const std::filesystem::path& workingDirectory,
        const std::vector<std::string>& extraEnvironment = {}) const;
    std::optional<int> run(const std::vector<std::string>& command,
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // Whether `name` on the session bus offers `interface` at `path` (the shell, an extension's
    // service) within a while.
    bool offers(const std::string& name, const std::string& path,
                const std::string& interface) const {
        return home_.offers(name, path, interface);
    }

    const std::filesystem::path& home() const { return home_.home(); }
    // 43 for GNOME Shell 43.9.
    int shellMajorVersion() const { return shellMajorVersion_; }
    bool running() { return shell_->running(); }
    ChildProgram& shell() { return *shell_; }

private:
    SessionHome home_{"gnome"};
    std::unique_ptr<ChildProgram> shell_;
    int shellMajorVersion_ = 0;
};

}  // namespace zelvar::testing
