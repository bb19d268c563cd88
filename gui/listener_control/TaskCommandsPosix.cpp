#include <QRegularExpression>

#include "listener_control/TaskCommands.h"

namespace zelvar::gui::TaskCommands {

QString listenerProgram() {
    return QStringLiteral("quorvel");
}

QStringList programExtensions() {
    return {};
}

TaskQuery listenerQuery(std::int64_t pid) {
    return TaskQuery{QStringLiteral("ps"),
                     {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-o"),
                      QStringLiteral("pid=,comm=")}};
}

bool showsListener(const QString& output, std::int64_t pid) {
    // One line per task: its number and its program's name.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& line : output.split(u'\n')) {
        const QStringList fields = line.trimmed().split(blanks, Qt::SkipEmptyParts);
        if (fields.size() == 2 && fields[0] == QString::number(pid) &&
            fields[1] == listenerProgram()) {
            return true;
        }
    }
    return false;
}

QString killCommand(std::int64_t pid) {
    return QStringLiteral("kill -KILL %1").arg(pid);
}

}  // namespace zelvar::gui::TaskCommands
