#include <QDir>

#include "app/PrivateFolder.h"
#include "app/UserStateFolder.h"

namespace zelvar::gui {

// The XDG base directories: $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
QString UserStateFolder::path() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
            return {};
        }
        base = QDir(home).filePath(QStringLiteral(".local/state"));
    }
    return QDir(base).filePath(QStringLiteral("zelvar-hotkey"));
}

// Another user's folder in its place would be given the user's hotkey, and could lead the
// listener's state writes elsewhere: the folder and the way to it are checked as they are
// opened, and entered by the handle checked.
bool UserStateFolder::enter(QString* error) {
    const QString folder = path();
    if (folder.isEmpty()) {
        *error = QStringLiteral("there is no home folder to keep the state in");
        return false;
    }
    const std::optional<PrivateFolder> state = PrivateFolder::open(folder, *error);
    if (!state) {
        return false;
    }
    if (!state->inside(QStringLiteral("assets"), *error)) {
        return false;
    }
    if (!state->enter()) {
        *error = QStringLiteral("could not work in the folder %1").arg(folder);
        return false;
    }
    return true;
}

}  // namespace zelvar::gui
