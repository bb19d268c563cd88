#include <QDir>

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

}  // namespace zelvar::gui
