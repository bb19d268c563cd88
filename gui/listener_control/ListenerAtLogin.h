#pragma once

#include <QString>

#include "listener_control/LoginStartEntry.h"

namespace zelvar::gui {

// What the login entry starts: this program, in a mode that starts the listener of the entry's
// folder with the hotkey stored there, and ends. No hotkey and no folder stand in the entry's
// command, which each launcher of the system reads in its own way.
class ListenerAtLogin {
public:
    // The program's option for it.
    static inline const QString kOption = QStringLiteral("start-listener");

    // The entry that starts `folder`'s listener at login.
    static LoginStartEntry entryFor(const QString& folder);

    // Whether `entry` starts `folder`'s listener through this program. Compared as files, so that
    // another spelling of the same path (a link, a letter's case on Windows) still counts.
    static bool isEntryOf(const LoginStartEntry& entry, const QString& folder);

    // Whether `entry` is an older program's: the listener itself, with a hotkey of its own.
    static bool isListenersOwnEntryOf(const LoginStartEntry& entry, const QString& folder);

    // Goes to the login entry's folder and starts its listener with the hotkey stored there, in
    // place of this program where the system can. Returns only when it could not, or on a system
    // that starts the listener beside it; `error` then says why it could not, or stays empty.
    static void run(QString& error);
};

}  // namespace zelvar::gui
