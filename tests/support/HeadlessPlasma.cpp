#include "HeadlessPlasma.h"

#include <cstdlib>
#include <stdexcept>

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kPlasmaEnvironment = {"XDG_CURRENT_DESKTOP=KDE",
                                                     "GDK_BACKEND=wayland"};

}  // namespace

std::optional<std::filesystem::path> HeadlessPlasma::root() {
    const char* root = std::getenv("ZELVAR_PLASMA_ROOT");
    if (root == nullptr || *root == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(root);
}

HeadlessPlasma::HeadlessPlasma() {
    const std::optional<std::filesystem::path> tree = root();
    if (!tree) {
        throw std::runtime_error("no Plasma tree: ZELVAR_PLASMA_ROOT names none");
    }
    home_.giveToUser();
    kwin_ = std::make_unique<ChildProgram>(
        ZELVAR_HEADLESS_PLASMA, std::vector<std::string>{home().string(), tree->string()}, home());
    // Up once the portal offers what the listener needs.
    if (!home_.waitUntilUp(60s) ||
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
    return home_.start(command, workingDirectory, kPlasmaEnvironment, extraEnvironment);
}

bool HeadlessPlasma::allowRemoteDesktop(const std::string& applicationId) const {
    const auto store = start({"/usr/bin/gdbus", "call", "--session", "--dest",
                              "org.freedesktop.impl.portal.PermissionStore", "--object-path",
                              "/org/freedesktop/impl/portal/PermissionStore", "--method",
                              "org.freedesktop.impl.portal.PermissionStore.SetPermission",
                              "kde-authorized", "true", "remote-desktop", applicationId, "['yes']"},
                             home());
    return store->waitForExit(20s) == 0;
}

}  // namespace zelvar::testing
