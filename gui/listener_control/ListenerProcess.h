#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>

namespace zelvar::gui {

// A process held by a handle of the system's (a pidfd on Linux, a process handle on Windows), so
// that the process checked is the process ended: its number cannot pass to another program in
// between. Each system has its own file.
class ListenerProcess {
public:
    // Takes hold of the process with this number. None when no process has it (`error` stays
    // empty) or when it cannot be held (`error` says why).
    static std::optional<ListenerProcess> open(std::int64_t pid, QString& error);

    ListenerProcess(ListenerProcess&& other) noexcept
        : pid_(other.pid_), handle_(std::exchange(other.handle_, -1)) {}
    ListenerProcess& operator=(ListenerProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        std::swap(handle_, other.handle_);
        return *this;
    }
    ListenerProcess(const ListenerProcess&) = delete;
    ListenerProcess& operator=(const ListenerProcess&) = delete;
    ~ListenerProcess();

    // Whether the process held still runs and is this folder's listener: its program is
    // `program` and (where the system tells) its working directory is `workingDirectory`. False
    // with `error` set when the system cannot say.
    bool isListener(const QString& program, const QString& workingDirectory, QString& error) const;

    std::int64_t pid() const { return pid_; }
    // The arguments it was started with (its program's name not among them), where the system
    // tells them; none when it cannot say, or the process has ended.
    std::optional<QStringList> arguments() const;
    // The system's handle: it becomes ready (readable, signalled) when the process ends.
    std::intptr_t handle() const { return handle_; }

    // Asks the process held to end, letting it put back what it holds first (SIGTERM; on
    // Windows, where a listener cannot be asked, it is ended at once). False with `error` set
    // when it could not be asked.
    bool askToEnd(QString& error);

    // Ends the process held at once. False with `error` set when it could not be ended (it has
    // ended by itself meanwhile, among others).
    bool end(QString& error);

private:
    ListenerProcess(std::int64_t pid, std::intptr_t handle) : pid_(pid), handle_(handle) {}

    std::int64_t pid_ = 0;
    std::intptr_t handle_ = -1;  // the system's handle; -1 when moved from
};

}  // namespace zelvar::gui
