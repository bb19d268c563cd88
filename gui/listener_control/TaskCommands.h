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

// The command line that would ask the task with this number to end, as the stop shows it (the
// stop itself signals the task through a handle on it).
QString killCommand(std::int64_t pid);
// The same for ending it at once, when it has not ended when asked.
QString forcedKillCommand(std::int64_t pid);

}  // namespace zelvar::gui::TaskCommands
