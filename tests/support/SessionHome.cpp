/*
 * Prepares a session's folders and bus configuration, then runs programs in that session as the
 * ordinary user. The constructor creates everything under the test's own user, so giveToUser() has
 * to come before the desktop starts. waitUntilUp() then fills in the bus address and Wayland
 * socket name, which userCommand() puts into each program's environment. Programs started before
 * that would get both empty.
 */
#include "SessionHome.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "Eventually.h"
#include "OrdinaryUser.h"
#include "TextLines.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

}  // namespace

SessionHome::SessionHome(const std::string& name) {
    std::random_device random;
    // Not in /tmp, which the session gets a folder of its own for.
    home_ = std::filesystem::path("/var/tmp") / ("zelvar-" + name + "-" + std::to_string(random()));
    runtime_ = home_ / "runtime";
    std::filesystem::create_directories(runtime_);
    std::filesystem::create_directories(home_ / "config");
    std::filesystem::create_directories(home_ / "data");
    // The runtime folder is open to its owner alone (0700). The home is 0711: others may pass
    // through to a path they know, but cannot list it.
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    std::filesystem::permissions(home_, std::filesystem::perms::owner_all |
                                            std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_exec);
    std::ofstream config(home_ / "session-bus.conf");
    config << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
              "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n  <type>session</type>\n  <keep_umask/>\n"
           << "  <listen>unix:path=" << (runtime_ / "bus").string() << "</listen>\n"
           << "  <auth>EXTERNAL</auth>\n  <standard_session_servicedirs/>\n"
              "  <policy context=\"default\">\n"
              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
              "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
              "  </policy>\n</busconfig>\n";
}

// The error code overload keeps a failed removal from throwing out of the destructor.
SessionHome::~SessionHome() {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

void SessionHome::giveToUser() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_)) {
        ownByOrdinaryUser(entry.path());
    }
    // The iterator yields what lies inside the home but not the home itself.
    ownByOrdinaryUser(home_);
}

bool SessionHome::waitUntilUp(std::chrono::seconds timeout) {
    return eventually(
        [&] {
            // Both values are kept between rounds, so the bus and the socket may appear in either
            // order. An address file that is missing or still empty is read again in the next
            // round.
            if (sessionBus_.empty()) {
                sessionBus_ = readFileIfPresent(runtime_ / "session-bus").value_or("");
            }
            if (std::filesystem::exists(runtime_ / "wayland-0")) {
                waylandSocket_ = "wayland-0";
            }
            return !sessionBus_.empty() && !waylandSocket_.empty();
        },
        timeout);
}

std::filesystem::path SessionHome::stateFolder(const std::string& name) const {
    const std::filesystem::path folder = home_ / name;
    std::filesystem::create_directories(folder / "assets");
    // Each folder is handed over by itself, since the change of owner does not reach into
    // subfolders.
    ownByOrdinaryUser(folder);
    ownByOrdinaryUser(folder / "assets");
    return folder;
}

std::vector<std::string> SessionHome::userCommand(
    const std::vector<std::string>& command, const std::vector<std::string>& desktopEnvironment,
    const std::vector<std::string>& extraEnvironment) const {
    std::vector<std::string> environment = {
        "HOME=" + home_.string(),
        "XDG_RUNTIME_DIR=" + runtime_.string(),
        "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_,
        "WAYLAND_DISPLAY=" + waylandSocket_,
        "XDG_SESSION_TYPE=wayland",
        "LANG=C.UTF-8",
        "PATH=/usr/bin:/bin",
    };
    // env applies assignments in order, so a later one replaces an earlier one of the same name:
    // the extra environment wins over the desktop's, and that over the session's.
    environment.insert(environment.end(), desktopEnvironment.begin(), desktopEnvironment.end());
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return asOrdinaryUser(environment, command);
}

std::unique_ptr<ChildProgram> SessionHome::start(
    const std::vector<std::string>& command, const std::filesystem::path& workingDirectory,
    const std::vector<std::string>& desktopEnvironment,
    const std::vector<std::string>& extraEnvironment) const {
    // The first word is setpriv, the program actually started; the rest, with env and the command
    // itself, are its arguments.
    const std::vector<std::string> full =
        userCommand(command, desktopEnvironment, extraEnvironment);
    return std::make_unique<ChildProgram>(
        full.front(), std::vector<std::string>(full.begin() + 1, full.end()), workingDirectory);
}

bool SessionHome::offers(const std::string& name, const std::string& path,
                         const std::string& interface) const {
    return eventually(
        [&] {
            // Each round runs a fresh gdbus, which exits with a failure while the name or object
            // is not there yet. The interface is looked for as plain text in its output, so a
            // longer name containing it matches too.
            const auto introspect = start({"/usr/bin/gdbus", "introspect", "--session", "--dest",
                                           name, "--object-path", path},
                                          home_, {}, {});
            return introspect->waitForExit(10s) == 0 &&
                   introspect->output().find(interface) != std::string::npos;
        },
        60s, 200ms);
}

}  // namespace zelvar::testing
