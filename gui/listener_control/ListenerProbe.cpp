#include "listener_control/ListenerProbe.h"

#include <QPointer>
#include <iostream>

#include "common/StateFileTasks.h"
#include "listener_control/ProcessOutputRunner.h"
#include "listener_control/TaskCommands.h"

namespace zelvar::gui {

namespace {
constexpr std::int64_t kLargestProcessNumber = 0xFFFFFFFFLL;
}  // namespace

std::optional<std::int64_t> processNumber(std::optional<std::int64_t> number) {
    // Zero and negative numbers mean groups of processes to kill(), never one listener.
    if (!number || *number <= 0 || *number > kLargestProcessNumber) {
        return std::nullopt;
    }
    return number;
}

void isListenerTask(QObject* receiver, std::int64_t pid, std::function<void(bool)> done) {
    auto* runner = new ProcessOutputRunner(receiver);
    const TaskCommands::TaskQuery query = TaskCommands::listenerQuery(pid);
    runner->run(query.program, query.arguments,
                [runner, pid, done = std::move(done)](ProcessOutputRunner::Result result) {
                    runner->deleteLater();
                    if (!result.output) {
                        std::cout << "Error checking process: " << result.error.toStdString()
                                  << std::endl;
                        done(false);
                        return;
                    }
                    done(TaskCommands::showsListener(*result.output, pid));
                });
}

void isProcessRunning(QObject* receiver, std::function<void(bool)> done) {
    StateFileTasks::readPidNumber(
        receiver, [receiver, done = std::move(done)](const StateFileTasks::PidNumberRead& read) {
            if (!read.error.isEmpty()) {
                std::cout << "Error checking process: " << read.error.toStdString() << std::endl;
                done(false);
                return;
            }
            const auto pid = processNumber(read.number);
            if (!pid) {
                done(false);
                return;
            }
            isListenerTask(receiver, *pid, done);
        });
}

}  // namespace zelvar::gui
