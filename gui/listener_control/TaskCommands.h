#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace zelvar::gui::TaskCommands {

// How this system's task commands are spoken. Each system has its own file.

// The listener's program file, in the GUI's own folder.
QString listenerProgram();

// The extensions the command runner tries on a program name (from PATHEXT on Windows).
QStringList programExtensions();

// A program run with arguments whose output tells whether a task has this number...
struct TaskQuery {
    QString program;
    QStringList arguments;
};
TaskQuery listenerQuery(std::int64_t pid);
// ...and whether that output shows the listener running with it.
bool showsListener(const QString& output, std::int64_t pid);

// The command text that ends the task with this number at once.
QString killCommand(std::int64_t pid);

}  // namespace zelvar::gui::TaskCommands
