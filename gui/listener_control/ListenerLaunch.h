#pragma once

#include <QString>
#include <QStringList>

namespace zelvar::gui {

// How the listener is started: its program and its arguments, each passed on as it is, never
// through a command text that would have to be split again.
struct ListenerLaunch {
    QString program;  // the bare name, found as ProgramRunner finds it
    QStringList arguments;

    // The listener with `hotkey` as its one argument.
    static ListenerLaunch forHotkey(const QString& hotkey);

    // The line printed as it starts: "$ ", the program without ".exe", and each argument, in
    // double quotes where it holds a blank.
    QString echoLine() const;
};

}  // namespace zelvar::gui
