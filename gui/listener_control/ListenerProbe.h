#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "listener_control/ListenerProcess.h"

namespace zelvar::gui {

// Whether the listener that the PID file names runs: the file gives a positive number, and the
// process with that number is this folder's listener (the program the start runs, working in
// this folder). Any failure answers no, with the line "Error checking process: " and the error.
// The answer comes from the event loop.
void isProcessRunning(QObject* receiver, std::function<void(bool)> done);

// The listener that the PID file names, held, when it is this folder's listener; null otherwise.
// From the event loop.
void findListener(QObject* receiver, std::function<void(std::shared_ptr<ListenerProcess>)> done);

// A hold on the process with this number when it is this folder's listener; none otherwise,
// with `error` set when the system could not say.
std::optional<ListenerProcess> holdListener(std::int64_t pid, QString& error);

// The PID file's number by the number rule when it can name a process: a positive number.
std::optional<std::int64_t> processNumber(std::optional<std::int64_t> number);

}  // namespace zelvar::gui
