#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "listener_control/DesktopEntryText.h"
#include "listener_control/LoginStartEntry.h"

namespace zelvar::gui::LoginStart {

namespace {

// One of the user's folders, as the XDG base directory rules give it: `variable` when it is an
// absolute path (a relative one is no setting), else `inHome` under the home folder.
QString baseFolder(const char* variable, const QString& inHome) {
    const QString configured = qEnvironmentVariable(variable);
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + u'/' + inHome;
}

QString autostartFolder() {
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/autostart");
}

// A link to the program from a path that every launcher reads alike, for a program whose own
// path no entry can carry to all of them.
QString programLinkPath() {
    return baseFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) +
           QStringLiteral("/zelvar-hotkey/login-start/zelvarhotkey");
}

// Points the link at `program`, replacing an older link in one step.
QString linkProgram(const QString& program, const QString& link) {
    const QString folder = QFileInfo(link).path();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot make the folder %1").arg(folder);
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray target = QFile::encodeName(program);
    const QByteArray fresh = QFile::encodeName(link + QStringLiteral(".new"));
    ::unlink(fresh.constData());
    if (::symlink(target.constData(), fresh.constData()) != 0 ||
        ::rename(fresh.constData(), QFile::encodeName(link).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(fresh.constData());
        return QStringLiteral("cannot make the link %1: %2").arg(link, reason);
    }
    return QString();
}

}  // namespace

QString entryPath() {
    return autostartFolder() + QStringLiteral("/zelvar-hotkey-listener.desktop");
}

std::optional<LoginStartEntry> read(QString& error) {
    QFile file(entryPath());
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    std::optional<LoginStartEntry> entry = readDesktopEntryText(QString::fromUtf8(file.readAll()));
    // Through the link, the entry starts the program it points to.
    if (entry && entry->program == programLinkPath()) {
        entry->program = QFileInfo(entry->program).symLinkTarget();
    }
    return entry;
}

QString write(const LoginStartEntry& entry) {
    const QString folder = autostartFolder();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot make the folder %1").arg(folder);
    }
    for (const QString& argument : entry.arguments) {
        if (!launchersReadAlike(argument)) {
            return QStringLiteral("the argument %1 cannot be written for every launcher")
                .arg(argument);
        }
    }
    LoginStartEntry written = entry;
    const QString link = programLinkPath();
    if (!launchersReadAlike(entry.program)) {
        if (!launchersReadAlike(link)) {
            return QStringLiteral(
                       "neither %1 nor %2 can be written for every launcher: their paths hold a "
                       "sign such as %, $, \\ or a quote")
                .arg(entry.program, link);
        }
        if (const QString error = linkProgram(entry.program, link); !error.isEmpty()) {
            return error;
        }
        written.program = link;
    } else {
        QFile::remove(link);
    }
    QSaveFile file(entryPath());
    const QByteArray text =
        desktopEntryText(written, QStringLiteral("Zelvar Hotkey listener"),
                         QStringLiteral("Starts the listener that types ß with the stored hotkey"))
            .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        return QStringLiteral("cannot write in %1: %2").arg(folder, file.errorString());
    }
    return QString();
}

QString remove() {
    QFile::remove(programLinkPath());
    QFile file(entryPath());
    // Gone already is as good as removed.
    if (!file.remove() && file.exists()) {
        return QStringLiteral("cannot remove %1: %2").arg(file.fileName(), file.errorString());
    }
    return QString();
}

}  // namespace zelvar::gui::LoginStart
