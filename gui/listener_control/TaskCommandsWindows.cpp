#include <QRegularExpression>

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

TaskQuery listenerQuery(std::int64_t pid) {
    // Both filters at once: only a task with this number that runs the listener is listed.
    return TaskQuery{
        QStringLiteral("tasklist"),
        {QStringLiteral("/FI"), QStringLiteral("PID eq %1").arg(pid), QStringLiteral("/FI"),
         QStringLiteral("IMAGENAME eq %1").arg(listenerProgram()), QStringLiteral("/FO"),
         QStringLiteral("CSV"), QStringLiteral("/NH")}};
}

bool showsListener(const QString& output, std::int64_t pid) {
    // CSV rows: "quorvel.exe","10432","Console","1","5,120 K"
    const QString image = u'"' + listenerProgram() + u'"';
    const QString number = u'"' + QString::number(pid) + u'"';
    for (const QString& line : output.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const QStringList fields = line.trimmed().split(u',');
        if (fields.size() >= 2 && fields[0].compare(image, Qt::CaseInsensitive) == 0 &&
            fields[1] == number) {
            return true;
        }
    }
    return false;
}

QString killCommand(std::int64_t pid) {
    return QStringLiteral("taskkill /F /PID %1").arg(pid);
}

}  // namespace zelvar::gui::TaskCommands
