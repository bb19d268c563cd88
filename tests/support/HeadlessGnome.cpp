#include "HeadlessGnome.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "Eventually.h"
#include "OrdinaryUser.h"
#include "TextLines.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

void ownByUser(const std::filesystem::path& path) {
    if (!giveToOrdinaryUser(path)) {
        throw std::runtime_error("cannot give " + path.string() + " to the session's user");
    }
}

}  // namespace

HeadlessGnome::HeadlessGnome(const std::vector<std::filesystem::path>& dataFolders,
                             const std::vector<std::string>& extensions) {
    std::random_device random;
    // Not in /tmp, which the session gets a folder of its own for.
    home_ = std::filesystem::path("/var/tmp") / ("zelvar-gnome-" + std::to_string(random()));
    runtime_ = home_ / "runtime";
    const std::filesystem::path settings = home_ / "config" / "glib-2.0" / "settings";
    std::filesystem::create_directories(runtime_);
    std::filesystem::create_directories(settings);
    std::filesystem::create_directories(home_ / "data");
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    std::filesystem::permissions(home_, std::filesystem::perms::owner_all |
                                            std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_exec);
    {
        std::ofstream keyfile(settings / "keyfile");
        keyfile << "[org/gnome/shell]\nenabled-extensions=[";
        for (std::size_t index = 0; index < extensions.size(); ++index) {
            keyfile << (index > 0 ? ", '" : "'") << extensions[index] << "'";
        }
        keyfile << "]\ndisable-user-extensions=false\nwelcome-dialog-last-shown-version='999'\n";
        // Without animations the start-up and the overview are over as soon as they begin: on a
        // busy machine the start-up's animation of GNOME 48 may never end.
        keyfile << "[org/gnome/desktop/interface]\nenable-animations=false\n";
    }
    // The session bus, where the programs outside the session's /tmp reach it.
    {
        std::ofstream config(home_ / "session-bus.conf");
        config
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <keep_umask/>\n"
            << "  <listen>unix:path=" << (runtime_ / "bus").string() << "</listen>\n"
            << "  <auth>EXTERNAL</auth>\n  <standard_session_servicedirs/>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
               "  </policy>\n</busconfig>\n";
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_)) {
        ownByUser(entry.path());
    }
    ownByUser(home_);

    std::string dataDirs;
    for (const std::filesystem::path& folder : dataFolders) {
        dataDirs += folder.string() + ':';
    }
    const char* root = std::getenv("ZELVAR_GNOME_ROOT");
    std::vector<std::string> arguments = {home_.string()};
    std::vector<std::string> version = {"/usr/bin/gnome-shell", "--version"};
    if (root != nullptr && *root != '\0') {
        arguments.push_back(root);
        version.insert(version.begin(), {"/usr/sbin/chroot", root});
    }
    {
        ChildProgram shell(version.front(), {version.begin() + 1, version.end()}, home_);
        shell.waitForExit(30s);
        const std::string text = shell.output();  // "GNOME Shell 43.9"
        const auto digits = text.find_first_of("0123456789");
        shellMajorVersion_ = digits == std::string::npos ? 0 : std::atoi(text.c_str() + digits);
    }
    shell_ = std::make_unique<ChildProgram>(
        ZELVAR_HEADLESS_GNOME, arguments, home_,
        ChildProgram::Environment{{"ZELVAR_DATA_DIRS", dataDirs + "/usr/local/share:/usr/share"}});
    const bool up = eventually(
        [&] {
            if (sessionBus_.empty()) {
                sessionBus_ = readFileIfPresent(runtime_ / "session-bus").value_or("");
            }
            if (std::filesystem::exists(runtime_ / "wayland-0")) {
                waylandSocket_ = "wayland-0";
            }
            return !sessionBus_.empty() && !waylandSocket_.empty();
        },
        60s);
    // Up once it takes keys from afar, as the tests give them.
    if (!up || !offers("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                       "org.gnome.Mutter.RemoteDesktop")) {
        throw std::runtime_error("GNOME Shell did not come up: " + shell_->errors());
    }
}

HeadlessGnome::~HeadlessGnome() {
    shell_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::vector<std::string> HeadlessGnome::userCommand(
    const std::vector<std::string>& command,
    const std::vector<std::string>& extraEnvironment) const {
    std::vector<std::string> environment = {
        "HOME=" + home_.string(),
        "XDG_RUNTIME_DIR=" + runtime_.string(),
        "DBUS_SESSION_BUS_ADDRESS=" + sessionBus_,
        "WAYLAND_DISPLAY=" + waylandSocket_,
        "XDG_SESSION_TYPE=wayland",
        "XDG_CURRENT_DESKTOP=GNOME",
        "GDK_BACKEND=wayland",
        "LANG=C.UTF-8",
        "PATH=/usr/bin:/bin",
    };
    // The shell names its XWayland's display as it starts it.
    if (const auto display = readFileIfPresent(runtime_ / "x11-display")) {
        environment.push_back("DISPLAY=" + *display);
        if (const auto authority = readFileIfPresent(runtime_ / "x11-authority")) {
            environment.push_back("XAUTHORITY=" + *authority);
        }
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    return asOrdinaryUser(environment, command);
}

std::filesystem::path HeadlessGnome::stateFolder(const std::string& name) const {
    const std::filesystem::path folder = home_ / name;
    std::filesystem::create_directories(folder / "assets");
    ownByUser(folder);
    ownByUser(folder / "assets");
    return folder;
}

std::unique_ptr<ChildProgram> HeadlessGnome::start(
    const std::vector<std::string>& command, const std::filesystem::path& workingDirectory,
    const std::vector<std::string>& extraEnvironment) const {
    const std::vector<std::string> full = userCommand(command, extraEnvironment);
    return std::make_unique<ChildProgram>(
        full.front(), std::vector<std::string>(full.begin() + 1, full.end()), workingDirectory);
}

std::optional<int> HeadlessGnome::run(const std::vector<std::string>& command,
                                      std::chrono::milliseconds timeout) const {
    return start(command, home_)->waitForExit(timeout);
}

bool HeadlessGnome::offers(const std::string& name, const std::string& path,
                           const std::string& interface) const {
    return eventually(
        [&] {
            const auto introspect = start({"/usr/bin/gdbus", "introspect", "--session", "--dest",
                                           name, "--object-path", path},
                                          home_);
            return introspect->waitForExit(10s) == 0 &&
                   introspect->output().find(interface) != std::string::npos;
        },
        60s, 200ms);
}

}  // namespace zelvar::testing
