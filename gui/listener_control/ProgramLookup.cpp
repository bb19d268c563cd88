#include "listener_control/ProgramLookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "listener_control/TaskCommands.h"

namespace zelvar::gui {

namespace {

bool isProgramFile(const QString& path) {
    const QFileInfo file(path);
    return file.exists() && file.isFile();
}

// In one folder: the name with each extension, then the name alone.
QString findIn(const QString& directory, const QString& name, const QStringList& extensions) {
    const QDir folder(directory);
    for (const QString& extension : extensions) {
        const QString candidate = folder.filePath(name + extension);
        if (isProgramFile(candidate)) {
            return candidate;
        }
    }
    const QString candidate = folder.filePath(name);
    return isProgramFile(candidate) ? candidate : QString();
}

}  // namespace

QString findProgram(const QString& name, const QStringList& searchPath,
                    const QStringList& extensions, const QString& ownFolder) {
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) {
        return name;
    }
    // The program beside the GUI first, as Windows' own search does: a program of the same name
    // earlier on PATH is not the one this folder ships.
    if (!ownFolder.isEmpty()) {
        const QString found = findIn(ownFolder, name, extensions);
        if (!found.isEmpty()) {
            return found;
        }
    }
    for (const QString& directory : searchPath) {
        if (directory.isEmpty()) {
            continue;
        }
        const QString found = findIn(directory, name, extensions);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return name;
}

QStringList pathEntries() {
    return QString::fromLocal8Bit(qgetenv("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

QString listenerProgramPath() {
    return findProgram(TaskCommands::listenerProgram(), pathEntries(),
                       TaskCommands::programExtensions(), QCoreApplication::applicationDirPath());
}

}  // namespace zelvar::gui
