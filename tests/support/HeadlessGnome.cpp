/*
 * Prepares a home with the shell's settings, asks the shell for its version, then runs it as a
 * child process until the object goes. Programs started later join that session through home_,
 * with the X11 display added once the shell has published one. The constructor returns only after
 * the remote desktop service answers, so callers can use the session at once.
 */
#include "HeadlessGnome.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "Eventually.h"
#include "TextLines.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

}  // namespace

// The settings must be on disk and handed to the user before the shell starts. If this throws, the
// destructor does not run, but the members already built are still destroyed, shell_ before home_.
HeadlessGnome::HeadlessGnome(const std::vector<std::filesystem::path>& dataFolders,
                             const std::vector<std::string>& extensions) {
    const std::filesystem::path settings = home() / "config" / "glib-2.0" / "settings";
    std::filesystem::create_directories(settings);
    {
        // The braces close the file, and so flush it, before its folder is given away. Two
        // extensions a and b are written as ['a', 'b'].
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
    home_.giveToUser();

    std::string dataDirs;
    for (const std::filesystem::path& folder : dataFolders) {
        dataDirs += folder.string() + ':';
    }
    const char* root = std::getenv("ZELVAR_GNOME_ROOT");
    std::vector<std::string> arguments = {home().string()};
    std::vector<std::string> version = {"/usr/bin/gnome-shell", "--version"};
    if (root != nullptr && *root != '\0') {
        arguments.push_back(root);
        // With a tree the command becomes chroot, the tree, gnome-shell, --version, so the version
        // read is that of the shell which will run.
        version.insert(version.begin(), {"/usr/sbin/chroot", root});
    }
    {
        ChildProgram shell(version.front(), {version.begin() + 1, version.end()}, home());
        shell.waitForExit(30s);
        const std::string text = shell.output();  // "GNOME Shell 43.9"
        const auto digits = text.find_first_of("0123456789");
        // atoi stops at the dot, so "GNOME Shell 43.9" gives 43; output without a digit gives 0.
        shellMajorVersion_ = digits == std::string::npos ? 0 : std::atoi(text.c_str() + digits);
    }
    shell_ = std::make_unique<ChildProgram>(
        ZELVAR_HEADLESS_GNOME, arguments, home(),
        ChildProgram::Environment{{"ZELVAR_DATA_DIRS", dataDirs + "/usr/local/share:/usr/share"}});
    // Up once it takes keys from afar, as the tests give them.
    if (!home_.waitUntilUp(60s) ||
        !offers("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                "org.gnome.Mutter.RemoteDesktop")) {
        throw std::runtime_error("GNOME Shell did not come up: " + shell_->errors());
    }
}

HeadlessGnome::~HeadlessGnome() {
    shell_.reset();
}

// The display files are read at each call, so a program started before XWayland is up gets no
// DISPLAY, while a later one does.
std::unique_ptr<ChildProgram> HeadlessGnome::start(
    const std::vector<std::string>& command, const std::filesystem::path& workingDirectory,
    const std::vector<std::string>& extraEnvironment) const {
    std::vector<std::string> environment = {"XDG_CURRENT_DESKTOP=GNOME", "GDK_BACKEND=wayland"};
    // The shell names its XWayland's display as it starts it.
    if (const auto display = readFileIfPresent(home_.runtime() / "x11-display")) {
        environment.push_back("DISPLAY=" + *display);
        if (const auto authority = readFileIfPresent(home_.runtime() / "x11-authority")) {
            environment.push_back("XAUTHORITY=" + *authority);
        }
    }
    return home_.start(command, workingDirectory, environment, extraEnvironment);
}

std::optional<int> HeadlessGnome::run(const std::vector<std::string>& command,
                                      std::chrono::milliseconds timeout) const {
    // The temporary program lives until waitForExit returns; one that outlasts the timeout is then
    // killed and the result is empty.
    return start(command, home())->waitForExit(timeout);
}

}  // namespace zelvar::testing
