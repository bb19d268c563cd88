#pragma once

#include <QString>
#include <optional>

#include "listener_control/LoginStartEntry.h"

namespace zelvar::gui {

// Whether every launcher of autostart entries reads this word of Exec as it is. GLib, dex and
// systemd's generator each undo quotes, backslashes and percent signs in their own way (GLib even
// looks for the program before it undoes a doubled percent sign), so a word holding one of them,
// or a control character, cannot be written so that all of them read it alike.
bool launchersReadAlike(const QString& word);

// The key that holds the folder the program is to work in. Not the standard Path: the launchers
// read its value differently too (systemd's generator takes its percent signs for specifiers,
// dex its backslashes as they stand), and the program goes there itself.
inline const QString kFolderKey = QStringLiteral("X-Zelvar-Folder");

// The text of an XDG autostart entry that starts `entry` (freedesktop.org's desktop entry format,
// version 1.5), with the folder under `kFolderKey`. Its program and arguments are quoted; they
// arrive as they are under every launcher when `launchersReadAlike` holds for each.
QString desktopEntryText(const LoginStartEntry& entry, const QString& name, const QString& comment);

// The entry a desktop entry text starts, its folder from `kFolderKey`, or else from Path; nothing
// when it starts nothing (no Exec, hidden, or a quote without its partner).
std::optional<LoginStartEntry> readDesktopEntryText(const QString& text);

}  // namespace zelvar::gui
