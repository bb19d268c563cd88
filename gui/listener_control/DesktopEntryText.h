#pragma once

#include <QString>
#include <optional>

#include "listener_control/LoginStartEntry.h"

namespace zelvar::gui {

// The text of an XDG autostart entry that starts `entry` (freedesktop.org's desktop entry format,
// version 1.5): every argument quoted so that it arrives as it is, whatever characters it holds.
QString desktopEntryText(const LoginStartEntry& entry, const QString& name, const QString& comment);

// The entry a desktop entry text starts; nothing when it starts nothing (no Exec, hidden, or a
// quote without its partner).
std::optional<LoginStartEntry> readDesktopEntryText(const QString& text);

}  // namespace zelvar::gui
