#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zelvar::gui {

// What the system starts when the user logs in: a program, its arguments and the folder it
// starts in.
struct LoginStartEntry {
    QString program;
    QStringList arguments;
    QString workingDirectory;

    friend bool operator==(const LoginStartEntry&, const LoginStartEntry&) = default;
};

// The system's own list of what starts at login, for the listener's one entry there. Each
// system has its own file: an XDG autostart entry on Linux, a shortcut in the Startup folder
// on Windows.
namespace LoginStart {

// Where the entry is kept.
QString entryPath();

// The entry as the system holds it; nothing when there is none. When it cannot be read, nothing
// and `error` says why.
std::optional<LoginStartEntry> read(QString& error);

// Writes the entry, making its folder when missing. Returns why it could not, or an empty text.
QString write(const LoginStartEntry& entry);

// Removes the entry; no entry is no fault. Returns why it could not, or an empty text.
QString remove();

}  // namespace LoginStart

}  // namespace zelvar::gui
