#include <QDir>
#include <QFileInfo>

#include "app/UserStateFolder.h"

namespace zelvar::gui {

// The user's local application data, where the installer's shortcut starts the program too.
QString UserStateFolder::path() {
    const QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        return {};
    }
    return QDir(base).filePath(QStringLiteral("Zelvar Hotkey"));
}

bool UserStateFolder::enter(QString* error) {
    const QString folder = path();
    if (folder.isEmpty()) {
        *error = QStringLiteral("there is no home folder to keep the state in");
        return false;
    }
    const QString assets = QDir(folder).filePath(QStringLiteral("assets"));
    if (!QDir().mkpath(assets) || !QFileInfo(assets).isDir()) {
        *error =
            QStringLiteral("could not make the folder %1").arg(QDir::toNativeSeparators(assets));
        return false;
    }
    if (!QDir::setCurrent(folder)) {
        *error =
            QStringLiteral("could not work in the folder %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

}  // namespace zelvar::gui
