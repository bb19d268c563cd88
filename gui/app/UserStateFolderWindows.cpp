#include <QDir>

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

}  // namespace zelvar::gui
