#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

#include "listener_control/ListenerInPlace.h"

namespace zelvar::gui {

QString startInPlace(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments) {
        words.push_back(argument.toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    ::execv(argv.front(), argv.data());
    return QStringLiteral("cannot start %1: %2")
        .arg(program, QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace zelvar::gui
