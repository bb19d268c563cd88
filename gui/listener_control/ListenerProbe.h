#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>

namespace zelvar::gui {

// Whether the listener that the PID file names runs: the file gives a positive number and the
// system lists a task with that number that runs the listener program. Any failure answers no,
// with the line "Error checking process: " and the error. The answer comes from the event loop.
void isProcessRunning(QObject* receiver, std::function<void(bool)> done);

// The same question for a number already read.
void isListenerTask(QObject* receiver, std::int64_t pid, std::function<void(bool)> done);

// The PID file's number by the number rule when it can name a process: a positive number.
std::optional<std::int64_t> processNumber(std::optional<std::int64_t> number);

}  // namespace zelvar::gui
