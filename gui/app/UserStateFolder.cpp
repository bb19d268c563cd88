/*
 * Prepares the state folder and then makes it the process's working directory, so that relative
 * paths resolve inside it from then on.
 */
#include "app/UserStateFolder.h"

#include <QDir>
#include <QFileInfo>

namespace zelvar::gui {

bool UserStateFolder::enter(QString* error) {
    const QString folder = path();
    if (folder.isEmpty()) {
        *error = QStringLiteral("there is no home folder to keep the state in");
        return false;
    }
    const QString assets = QDir(folder).filePath(QStringLiteral("assets"));
    // mkpath makes missing parents too, the state folder among them, and succeeds when the path
    // already exists.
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
