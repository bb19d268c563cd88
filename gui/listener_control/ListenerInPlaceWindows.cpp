#include <QProcess>

#include "listener_control/ListenerInPlace.h"

namespace zelvar::gui {

// Windows has no exec: the listener runs on by itself once this program has ended.
QString startInPlace(const QString& program, const QStringList& arguments) {
    QProcess listener;
    listener.setProgram(program);
    listener.setArguments(arguments);
    if (!listener.startDetached()) {
        return QStringLiteral("cannot start %1: %2").arg(program, listener.errorString());
    }
    return QString();
}

}  // namespace zelvar::gui
