#include <errno.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "listener_control/ListenerProcess.h"

namespace zelvar::gui {

namespace {

// Through syscall(): Debian 12's C library declares its wrappers without C linkage for C++.
int pidfdOpen(std::int64_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

int pidfdSignal(std::intptr_t handle, int signal) {
    return static_cast<int>(
        syscall(SYS_pidfd_send_signal, static_cast<int>(handle), signal, nullptr, 0));
}

QString systemError(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

// Where a link of the process's /proc entry points; empty when it cannot be read (the process
// has ended, is a zombie, or is not ours to look at).
QString procLink(std::int64_t pid, const char* name) {
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
}

QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

}  // namespace

std::optional<ListenerProcess> ListenerProcess::open(std::int64_t pid, QString& error) {
    const int handle = pidfdOpen(pid);
    if (handle < 0) {
        if (errno != ESRCH) {
            error = QStringLiteral("pidfd_open(%1): %2").arg(pid).arg(systemError(errno));
        }
        return std::nullopt;
    }
    return ListenerProcess(pid, handle);
}

ListenerProcess::~ListenerProcess() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(handle_));
    }
}

bool ListenerProcess::isListener(const QString& program, const QString& workingDirectory,
                                 QString&) const {
    QString executable = procLink(pid_, "exe");
    const QString directory = procLink(pid_, "cwd");
    // A program file replaced while it runs (an update, a rebuild) still names its path.
    const QString replaced = QStringLiteral(" (deleted)");
    if (executable.endsWith(replaced)) {
        executable.chop(replaced.size());
    }
    const bool matches = !executable.isEmpty() && !directory.isEmpty() &&
                         executable == canonical(program) &&
                         directory == canonical(workingDirectory);
    // The links were read through the number: they are the held process's only while it still
    // runs, for until it has ended no other process can be given its number.
    return matches && pidfdSignal(handle_, 0) == 0;
}

std::optional<QStringList> ListenerProcess::arguments() const {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid_));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray all = file.readAll();
    // Read through the number: the held process's only while it still runs.
    if (pidfdSignal(handle_, 0) != 0) {
        return std::nullopt;
    }
    QList<QByteArray> words = all.split('\0');
    if (!words.isEmpty() && words.last().isEmpty()) {
        words.removeLast();  // each word ends with a NUL
    }
    QStringList arguments;
    for (qsizetype index = 1; index < words.size(); ++index) {
        arguments << QString::fromLocal8Bit(words[index]);
    }
    return arguments;
}

bool ListenerProcess::askToEnd(QString& error) {
    if (pidfdSignal(handle_, SIGTERM) != 0) {
        error = QStringLiteral("kill -TERM %1: %2").arg(pid_).arg(systemError(errno));
        return false;
    }
    return true;
}

bool ListenerProcess::end(QString& error) {
    if (pidfdSignal(handle_, SIGKILL) != 0) {
        error = QStringLiteral("kill -KILL %1: %2").arg(pid_).arg(systemError(errno));
        return false;
    }
    return true;
}

}  // namespace zelvar::gui
