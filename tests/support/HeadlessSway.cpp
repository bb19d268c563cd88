/*
 * Runs sway without a screen in a temporary home owned by an ordinary user, and starts programs as
 * its clients. The constructor learns the name of the Wayland socket by watching the runtime
 * folder; userCommand passes that name on, so it has to be known before any client starts. A wtype
 * process stays connected for the object's life as the virtual keyboard, while key presses come
 * from further short wtype runs.
 */
#include "HeadlessSway.h"

#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "Eventually.h"
#include "OrdinaryUser.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

}  // namespace

// Files are created first and given to the user afterwards, then sway starts and both its sockets
// are awaited, and the keyboard client comes last because it needs them.
HeadlessSway::HeadlessSway() {
    std::random_device random;
    home_ = std::filesystem::temp_directory_path() / ("zelvar-sway-" + std::to_string(random()));
    runtime_ = home_ / "runtime";
    std::filesystem::create_directories(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    // Mode 0711 lets other users pass through the home to a path they know but not list it; the
    // runtime folder stays closed to them.
    std::filesystem::permissions(home_, std::filesystem::perms::owner_all |
                                            std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_exec);
    // No bar, no wallpaper: only what the tests start.
    { std::ofstream(home_ / "config") << "exec_always true\n"; }
    ownByOrdinaryUser(home_);
    ownByOrdinaryUser(runtime_);
    ownByOrdinaryUser(home_ / "config");
    ipcSocket_ = runtime_ / "sway-ipc.sock";

    // waylandSocket_ is still empty here, so sway itself is given no WAYLAND_DISPLAY.
    std::vector<std::string> command =
        userCommand({"/usr/bin/sway", "-c", (home_ / "config").string()}, {});
    sway_ = std::make_unique<ChildProgram>(
        command.front(), std::vector<std::string>(command.begin() + 1, command.end()), home_);
    const bool up = eventually(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
                const std::string name = entry.path().filename().string();
                // The socket "wayland-1" has a lock file "wayland-1.lock" beside it, which must
                // not be taken for the socket.
                if (name.starts_with("wayland-") && !name.ends_with(".lock")) {
                    waylandSocket_ = name;
                }
            }
            return !waylandSocket_.empty() && std::filesystem::exists(ipcSocket_);
        },
        10s);
    if (!up) {
        throw std::runtime_error("sway did not come up: " + sway_->errors());
    }
    // A virtual keyboard that presses nothing, for an hour.
    keyboard_ = start({"/usr/bin/wtype", "-s", "3600000"}, home_);
}

// Clients go before the compositor, and the folder goes once neither uses it. The error code keeps
// a failed removal from throwing out of the destructor.
HeadlessSway::~HeadlessSway() {
    keyboard_.reset();
    sway_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::vector<std::string> HeadlessSway::userCommand(
    const std::vector<std::string>& command,
    const std::vector<std::string>& extraEnvironment) const {
    std::vector<std::string> environment = {
        "HOME=" + home_.string(),
        "XDG_RUNTIME_DIR=" + runtime_.string(),
        "SWAYSOCK=" + ipcSocket_.string(),
        "WLR_BACKENDS=headless",
        "WLR_LIBINPUT_NO_DEVICES=1",
        "WLR_RENDERER=pixman",
        "LANG=C.UTF-8",
        "PATH=/usr/bin:/bin",
    };
    // sway itself names its Wayland socket; its clients are told it.
    if (!waylandSocket_.empty()) {
        environment.push_back("WAYLAND_DISPLAY=" + waylandSocket_);
        environment.push_back("XDG_SESSION_TYPE=wayland");
    }
    // The caller's variables come after the fixed ones.
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return asOrdinaryUser(environment, command);
}

std::filesystem::path HeadlessSway::stateFolder(const std::string& name) const {
    const std::filesystem::path folder = home_ / name;
    std::filesystem::create_directories(folder / "assets");
    ownByOrdinaryUser(folder);
    ownByOrdinaryUser(folder / "assets");
    return folder;
}

std::unique_ptr<ChildProgram> HeadlessSway::start(
    const std::vector<std::string>& command, const std::filesystem::path& workingDirectory,
    const std::vector<std::string>& extraEnvironment) const {
    const std::vector<std::string> full = userCommand(command, extraEnvironment);
    return std::make_unique<ChildProgram>(
        full.front(), std::vector<std::string>(full.begin() + 1, full.end()), workingDirectory);
}

std::optional<int> HeadlessSway::run(const std::vector<std::string>& command,
                                     std::chrono::milliseconds timeout) const {
    return start(command, home_)->waitForExit(timeout);
}

// Returns whatever was printed by the time the program ended or ten seconds passed; the exit
// status is not looked at.
std::string HeadlessSway::output(const std::vector<std::string>& command) const {
    const auto program = start(command, home_);
    program->waitForExit(10s);
    return program->output();
}

// The inner block closes the stream, so the content is written out before the file changes owner.
void HeadlessSway::writeUserFile(const std::filesystem::path& path,
                                 const std::string& content) const {
    { std::ofstream(path, std::ios::binary) << content; }
    ownByOrdinaryUser(path);
}

// Key F5 with holdMs 200 gives "-M ctrl -M alt -k F5 -s 200 -m alt -m ctrl": the modifiers stay
// down for 200 ms after the key and are released in reverse order.
void HeadlessSway::pressWithCtrlAlt(const std::string& key, int holdMs) const {
    std::vector<std::string> command = {"/usr/bin/wtype", "-M", "ctrl", "-M", "alt", "-k", key};
    if (holdMs > 0) {  // wtype takes no sleep of 0
        command.insert(command.end(), {"-s", std::to_string(holdMs)});
    }
    command.insert(command.end(), {"-m", "alt", "-m", "ctrl"});
    const std::optional<int> status = run(command);
    // An empty status, from a run that timed out, also differs from 0 and throws.
    if (status != 0) {
        throw std::runtime_error("wtype failed");
    }
}

}  // namespace zelvar::testing
