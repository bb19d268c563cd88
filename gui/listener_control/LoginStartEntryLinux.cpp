/*
 * Keeps the login entry as a desktop file in the autostart folder under the user's configuration
 * folder. The path is worked out from the environment at each call, and nothing is held between
 * calls. What write forms with desktopEntryText, read takes apart with readDesktopEntryText, as
 * UTF-8 both ways.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "listener_control/DesktopEntryText.h"
#include "listener_control/LoginStartEntry.h"

namespace zelvar::gui::LoginStart {

namespace {

// The user's configuration folder, as the XDG base directory rules give it: a relative
// XDG_CONFIG_HOME is no setting.
QString configHome() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QString autostartFolder() {
    return configHome() + QStringLiteral("/autostart");
}

}  // namespace

QString entryPath() {
    return autostartFolder() + QStringLiteral("/zelvar-hotkey-listener.desktop");
}

// A missing file leaves `error` untouched, which is how the caller tells "no entry" from "cannot
// be read".
std::optional<LoginStartEntry> read(QString& error) {
    QFile file(entryPath());
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    return readDesktopEntryText(QString::fromUtf8(file.readAll()));
}

QString write(const LoginStartEntry& entry) {
    const QString folder = autostartFolder();
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot make the folder %1").arg(folder);
    }
    // QSaveFile writes to a temporary file that replaces the entry only at commit(), so a failure
    // on the way leaves the earlier entry whole.
    QSaveFile file(entryPath());
    // value(0) gives an empty text when there are no arguments, where indexing would be out of
    // range.
    const QString hotkey = entry.arguments.value(0);
    const QByteArray text = desktopEntryText(entry, QStringLiteral("Zelvar Hotkey listener"),
                                             QStringLiteral("Types ß with %1").arg(hotkey))
                                .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        return QStringLiteral("cannot write in %1: %2").arg(folder, file.errorString());
    }
    return QString();
}

QString remove() {
    QFile file(entryPath());
    // Gone already is as good as removed.
    if (!file.remove() && file.exists()) {
        return QStringLiteral("cannot remove %1: %2").arg(file.fileName(), file.errorString());
    }
    return QString();
}

}  // namespace zelvar::gui::LoginStart
