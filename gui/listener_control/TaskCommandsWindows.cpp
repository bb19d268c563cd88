#include "listener_control/TaskCommands.h"

namespace zelvar::gui::TaskCommands {

QString listenerProgram() {
    return QStringLiteral("quorvel.exe");
}

QStringList programExtensions() {
    const QString variable = QString::fromLocal8Bit(qgetenv("PATHEXT"));
    if (variable.isEmpty()) {
        return {QStringLiteral(".exe"), QStringLiteral(".bat"), QStringLiteral(".cmd"),
                QStringLiteral(".com")};
    }
    QStringList extensions;
    for (const QString& extension : variable.split(u';', Qt::SkipEmptyParts)) {
        extensions << extension.toLower();
    }
    return extensions;
}

// A listener on Windows cannot be asked to end: it is ended at once.
QString killCommand(std::int64_t pid) {
    return QStringLiteral("taskkill /F /PID %1").arg(pid);
}

QString forcedKillCommand(std::int64_t pid) {
    return killCommand(pid);
}

}  // namespace zelvar::gui::TaskCommands
