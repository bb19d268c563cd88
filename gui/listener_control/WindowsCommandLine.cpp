#include "listener_control/WindowsCommandLine.h"

namespace zelvar::gui {

// Backslashes are literal except before a quote, where each one counts double: those in front
// of a quote, and those before the closing one, are doubled.
QString windowsCommandLineArgument(const QString& argument) {
    QString quoted(u'"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            quoted += QString(backslashes * 2 + 1, u'\\');
        } else {
            quoted += QString(backslashes, u'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, u'\\');
    return quoted + u'"';
}

}  // namespace zelvar::gui
