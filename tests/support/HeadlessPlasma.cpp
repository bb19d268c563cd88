/*
 * Writes the keyboard layouts and a desktop entry into a home, starts KWin and its portal through
 * a script, and finds the first process of the namespace the session runs in. Every program
 * started later enters that namespace through the process number found by the constructor,
 * including the gdbus calls that switch layouts and grant permissions. The constructor therefore
 * returns only when that number is known and both portal interfaces are offered.
 */
#include "HeadlessPlasma.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "Eventually.h"
#include "TextLines.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kPlasmaEnvironment = {
    "XDG_CURRENT_DESKTOP=KDE", "KDE_SESSION_VERSION=6", "GDK_BACKEND=wayland"};

}  // namespace

// An unset variable and an empty one both mean that there is no tree.
std::optional<std::filesystem::path> HeadlessPlasma::root() {
    const char* root = std::getenv("ZELVAR_PLASMA_ROOT");
    if (root == nullptr || *root == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(root);
}

// The tree is checked before anything is written or started. Both configuration files have to be
// complete before the home changes owner and KWin reads them.
HeadlessPlasma::HeadlessPlasma(const std::vector<std::string>& layouts) {
    const std::optional<std::filesystem::path> tree = root();
    if (!tree) {
        throw std::runtime_error("no Plasma tree: ZELVAR_PLASMA_ROOT names none");
    }
    {
        std::ofstream keyboard(home() / "config" / "kxkbrc");
        keyboard << "[Layout]\nUse=true\nLayoutList=";
        for (std::size_t index = 0; index < layouts.size(); ++index) {
            // Layouts us and de become "LayoutList=us,de"; the order given here is the one
            // useLayout counts in, from 0.
            keyboard << (index > 0 ? "," : "") << layouts[index];
        }
        keyboard << "\n";
    }
    // The program's desktop file, as its package installs it: the portal knows a program outside
    // a sandbox by it. (Its command is one that the tree has: the portal looks for it.)
    {
        std::filesystem::create_directories(home() / "data" / "applications");
        std::ofstream entry(home() / "data" / "applications" / "org.zelvar.hotkey.desktop");
        entry << "[Desktop Entry]\nType=Application\nName=Zelvar Hotkey\nExec=sh\n";
    }
    home_.giveToUser();
    kwin_ = std::make_unique<ChildProgram>(
        ZELVAR_HEADLESS_PLASMA, std::vector<std::string>{home().string(), tree->string()}, home());
    // Up once the portal offers what the listener needs.
    const bool up = home_.waitUntilUp(60s);
    // The script has become unshare by then, whose one child is the first process of the
    // namespace. (Before, the script's own commands are its children.)
    eventually(
        [&] {
            // The kernel lists child process numbers with a space after each, so "4711 " has to be
            // trimmed to "4711" before it can serve as nsenter's target. A missing or empty file
            // leaves the string empty, and the wait goes on.
            sessionProcess_ =
                readFileIfPresent(std::filesystem::path("/proc") / std::to_string(kwin_->pid()) /
                                  "task" / std::to_string(kwin_->pid()) / "children")
                    .value_or("");
            while (!sessionProcess_.empty() && !std::isdigit(sessionProcess_.back())) {
                sessionProcess_.pop_back();
            }
            return !sessionProcess_.empty();
        },
        10s);
    // The tests stop at the first failure, so the portal is not asked when the session is not up
    // or its process is unknown.
    if (!up || sessionProcess_.empty() ||
        !home_.offers("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                      "org.freedesktop.portal.GlobalShortcuts") ||
        !home_.offers("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                      "org.freedesktop.portal.RemoteDesktop")) {
        throw std::runtime_error("KWin and its portal did not come up: " + kwin_->errors());
    }
}

HeadlessPlasma::~HeadlessPlasma() {
    kwin_.reset();
}

std::unique_ptr<ChildProgram> HeadlessPlasma::start(
    const std::vector<std::string>& command, const std::filesystem::path& workingDirectory,
    const std::vector<std::string>& extraEnvironment) const {
    // nsenter comes first and the change to the session's user is part of the command it runs. The
    // "--" keeps nsenter from taking that command's options as its own.
    std::vector<std::string> full = {"/usr/bin/nsenter", "--target", sessionProcess_, "--pid",
                                     "--"};
    const std::vector<std::string> user =
        home_.userCommand(command, kPlasmaEnvironment, extraEnvironment);
    full.insert(full.end(), user.begin(), user.end());
    return std::make_unique<ChildProgram>(
        full.front(), std::vector<std::string>(full.begin() + 1, full.end()), workingDirectory);
}

bool HeadlessPlasma::useLayout(unsigned index) const {
    const auto layouts =
        start({"/usr/bin/gdbus", "call", "--session", "--dest", "org.kde.keyboard", "--object-path",
               "/Layouts", "--method", "org.kde.KeyboardLayouts.setLayout", std::to_string(index)},
              home());
    // Both are needed: gdbus exits with 0 whenever the call itself succeeds, even if the method
    // answers false. A timeout gives an empty status, which does not equal 0.
    return layouts->waitForExit(20s) == 0 && layouts->output().find("true") != std::string::npos;
}

bool HeadlessPlasma::allowRemoteDesktop(const std::string& applicationId) const {
    const auto store = start({"/usr/bin/gdbus", "call", "--session", "--dest",
                              "org.freedesktop.impl.portal.PermissionStore", "--object-path",
                              "/org/freedesktop/impl/portal/PermissionStore", "--method",
                              "org.freedesktop.impl.portal.PermissionStore.SetPermission",
                              "kde-authorized", "true", "remote-desktop", applicationId, "['yes']"},
                             home());
    // Success here is the exit status alone, as no answer is read from the output.
    return store->waitForExit(20s) == 0;
}

}  // namespace zelvar::testing
