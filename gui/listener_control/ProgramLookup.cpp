#include "listener_control/ProgramLookup.h"

#include <QDir>
#include <QFileInfo>

namespace zelvar::gui {

namespace {

bool isProgramFile(const QString& path) {
    const QFileInfo file(path);
    return file.exists() && file.isFile();
}

}  // namespace

QString findProgram(const QString& name, const QStringList& searchPath,
                    const QStringList& extensions, const QString& ownFolder) {
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) {
        return name;
    }
    for (const QString& directory : searchPath) {
        if (directory.isEmpty()) {
            continue;
        }
        const QDir folder(directory);
        for (const QString& extension : extensions) {
            const QString candidate = folder.filePath(name + extension);
            if (isProgramFile(candidate)) {
                return candidate;
            }
        }
        const QString candidate = folder.filePath(name);
        if (isProgramFile(candidate)) {
            return candidate;
        }
    }
    if (!ownFolder.isEmpty()) {
        const QString candidate = QDir(ownFolder).filePath(name);
        if (isProgramFile(candidate)) {
            return candidate;
        }
    }
    return name;
}

}  // namespace zelvar::gui
