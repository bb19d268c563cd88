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

// KWin on Wayland without a screen, with Plasma's desktop portal, for an ordinary user, with a
// session bus, home and runtime folder of its own (tests/listener/plasma/headless-plasma.sh),
// from the Debian tree that ZELVAR_PLASMA_ROOT names, with the keyboard layouts `layouts` (XKB's
// names), the first in use. The session's other programs are this machine's, run in the
// session's process namespace: the portal knows a program by its process.
class HeadlessPlasma {
public:
    explicit HeadlessPlasma(const std::vector<std::string>& layouts);  // throws when not up
    ~HeadlessPlasma();
    HeadlessPlasma(const HeadlessPlasma&) = delete;
    HeadlessPlasma& operator=(const HeadlessPlasma&) = delete;

    // The tree, or none when the run names none.
    static std::optional<std::filesystem::path> root();

    std::filesystem::path stateFolder(const std::string& name) const {
        return home_.stateFolder(name);
    }

    // A program run as the session's user, in the session ("NAME=value" each in
    // `extraEnvironment`, last).
    std::unique_ptr<ChildProgram> start(
        const std::vector<std::string>& command, const std::filesystem::path& workingDirectory,
        const std::vector<std::string>& extraEnvironment = {}) const;

    // Makes the layout at `index` of those given the one in use; true when KWin did.
    bool useLayout(unsigned index) const;

    // Lets the program of `applicationId` (empty: a program outside a sandbox that names none)
    // type through the remote desktop portal without asking, as a user allows it once.
    bool allowRemoteDesktop(const std::string& applicationId) const;

    const std::filesystem::path& home() const { return home_.home(); }
    bool running() { return kwin_->running(); }
    ChildProgram& kwin() { return *kwin_; }

private:
    SessionHome home_{"plasma"};
    std::unique_ptr<ChildProgram> kwin_;
    std::string sessionProcess_;  // the first process of the session's namespace
};

}  // namespace zelvar::testing
