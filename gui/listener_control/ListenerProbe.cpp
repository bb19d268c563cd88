/*
 * Finds the running listener through the PID file, in steps that can each end without one: read
 * the number, check its range, hold the process, then check that the held process is the listener.
 * isProcessRunning() runs the same search and keeps only the yes or no.
 */
#include "listener_control/ListenerProbe.h"

#include <QDir>
#include <iostream>

#include "common/StateFileTasks.h"
#include "listener_control/ProgramLookup.h"

namespace zelvar::gui {

namespace {
// The largest number that fits 32 unsigned bits; 4294967296 already gives none.
constexpr std::int64_t kLargestProcessNumber = 0xFFFFFFFFLL;
}  // namespace

std::optional<std::int64_t> processNumber(std::optional<std::int64_t> number) {
    // Zero and negative numbers mean groups of processes to kill(), never one listener.
    if (!number || *number <= 0 || *number > kLargestProcessNumber) {
        return std::nullopt;
    }
    return number;
}

std::optional<ListenerProcess> holdListener(std::int64_t pid, QString& error) {
    std::optional<ListenerProcess> process = ListenerProcess::open(pid, error);
    // When the check fails, the hold is given up as process goes out of scope.
    if (!process || !process->isListener(listenerProgramPath(), QDir::currentPath(), error)) {
        return std::nullopt;
    }
    return process;
}

void findListener(QObject* receiver, std::function<void(std::shared_ptr<ListenerProcess>)> done) {
    StateFileTasks::readPidNumber(
        receiver, [done = std::move(done)](const StateFileTasks::PidNumberRead& read) {
            // Each path from here calls done once, so the caller gets an answer after a failure
            // too.
            if (!read.error.isEmpty()) {
                std::cout << "Error checking process: " << read.error.toStdString() << std::endl;
                done(nullptr);
                return;
            }
            const auto pid = processNumber(read.number);
            if (!pid) {
                done(nullptr);
                return;
            }
            QString error;
            std::optional<ListenerProcess> listener = holdListener(*pid, error);
            // An empty error with no listener is a plain no, and nothing is printed for it.
            if (!error.isEmpty()) {
                std::cout << "Error checking process: " << error.toStdString() << std::endl;
            }
            done(listener ? std::make_shared<ListenerProcess>(std::move(*listener)) : nullptr);
        });
}

void isProcessRunning(QObject* receiver, std::function<void(bool)> done) {
    findListener(receiver, [done = std::move(done)](std::shared_ptr<ListenerProcess> listener) {
        done(listener != nullptr);
    });
}

}  // namespace zelvar::gui
