/*
 * Gives the program name and the two kill commands for POSIX systems: a process can handle TERM
 * but cannot catch KILL.
 */
#include "listener_control/TaskCommands.h"

namespace zelvar::gui::TaskCommands {

QString listenerProgram() {
    return QStringLiteral("quorvel");
}

QStringList programExtensions() {
    return {};
}

QString killCommand(std::int64_t pid) {
    return QStringLiteral("kill -TERM %1").arg(pid);
}

QString forcedKillCommand(std::int64_t pid) {
    return QStringLiteral("kill -KILL %1").arg(pid);
}

}  // namespace zelvar::gui::TaskCommands
