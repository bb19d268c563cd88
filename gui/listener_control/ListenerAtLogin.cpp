#include "listener_control/ListenerAtLogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sstream>

#include "HotkeyRules.h"
#include "HotkeyText.h"
#include "StateFileOperations.h"
#include "listener_control/ListenerInPlace.h"
#include "listener_control/ProgramLookup.h"

namespace zelvar::gui {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

bool isSameFile(const QString& one, const QString& other) {
    const QString canonical = QFileInfo(one).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

}  // namespace

LoginStartEntry ListenerAtLogin::entryFor(const QString& folder) {
    return {QCoreApplication::applicationFilePath(),
            {QStringLiteral("--") + kOption},
            QFileInfo(folder).absoluteFilePath()};
}

bool ListenerAtLogin::isEntryOf(const LoginStartEntry& entry, const QString& folder) {
    return entry.arguments == QStringList{QStringLiteral("--") + kOption} &&
           isSameFile(entry.program, QCoreApplication::applicationFilePath()) &&
           isSameFile(entry.workingDirectory, folder);
}

bool ListenerAtLogin::isListenersOwnEntryOf(const LoginStartEntry& entry, const QString& folder) {
    return entry.arguments.size() == 1 && isSameFile(entry.program, listenerProgramPath()) &&
           isSameFile(entry.workingDirectory, folder);
}

void ListenerAtLogin::run(QString& error) {
    QString readError;
    const std::optional<LoginStartEntry> entry = LoginStart::read(readError);
    if (!entry) {
        error = !readError.isEmpty() ? readError
                                     : QStringLiteral("there is no start-at-login entry in %1")
                                           .arg(native(LoginStart::entryPath()));
        return;
    }
    if (!QDir::setCurrent(entry->workingDirectory)) {
        error = QStringLiteral("cannot work in the folder %1 that the start-at-login entry names")
                    .arg(native(entry->workingDirectory));
        return;
    }
    std::ostringstream diagnostics;
    std::optional<std::string> hotkey = state::readCurrentHotkey(diagnostics).content;
    if (hotkey) {
        hotkey = std::string(state::withoutFinalLineBreak(*hotkey));
    }
    const QString hotkeyFile =
        native(QDir::current().filePath(QStringLiteral("assets/currentHotkey.txt")));
    if (!hotkey) {
        error = QStringLiteral("cannot read the hotkey: %1")
                    .arg(QString::fromStdString(diagnostics.str()).trimmed());
        return;
    }
    if (hotkey->empty()) {
        error =
            QStringLiteral("no hotkey is stored in %1: record one in the window").arg(hotkeyFile);
        return;
    }
    // No argument can carry a NUL, and a line break is no part of any hotkey.
    if (hotkey->find_first_of(std::string_view("\0\n\r", 3)) != std::string::npos) {
        error = QStringLiteral("the hotkey stored in %1 holds a NUL character or a line break")
                    .arg(hotkeyFile);
        return;
    }
    if (const std::optional<std::string> refusal = state::hotkeyRefusal(*hotkey)) {
        error = QStringLiteral("the hotkey stored in %1 cannot be used: %2")
                    .arg(hotkeyFile, QString::fromStdString(*refusal));
        return;
    }
    const QString program = listenerProgramPath();
    if (!QFileInfo(program).isAbsolute()) {
        error = QStringLiteral("the program %1 was not found in %2")
                    .arg(program, native(QCoreApplication::applicationDirPath()));
        return;
    }
    error = startInPlace(program, {QString::fromStdString(*hotkey)});
}

}  // namespace zelvar::gui
