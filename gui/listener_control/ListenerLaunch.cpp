/*
 * Pairs the listener program with its hotkey argument and renders that call as a line to print.
 */
#include "listener_control/ListenerLaunch.h"

#include "listener_control/TaskCommands.h"

namespace zelvar::gui {

ListenerLaunch ListenerLaunch::forHotkey(const QString& hotkey) {
    return {TaskCommands::listenerProgram(), {hotkey}};
}

QString ListenerLaunch::echoLine() const {
    QString line = QStringLiteral("$ ");
    // Drops the four characters of the ending in any letter case, from the printed name only;
    // program itself stays as it is.
    line += program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) ? program.chopped(4)
                                                                          : program;
    for (const QString& argument : arguments) {
        line += u' ';
        line += argument.contains(u' ') ? u'"' + argument + u'"' : argument;
    }
    return line;
}

}  // namespace zelvar::gui
