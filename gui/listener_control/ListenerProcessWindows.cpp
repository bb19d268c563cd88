#include <windows.h>

#include <QDir>
#include <QFileInfo>

#include "listener_control/ListenerProcess.h"

namespace zelvar::gui {

namespace {

QString systemError(DWORD number) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, number, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, static_cast<int>(length)).trimmed()
                                 : QStringLiteral("error %1").arg(number);
    LocalFree(text);
    return message;
}

HANDLE asHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::optional<ListenerProcess> ListenerProcess::open(std::int64_t pid, QString& error) {
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                FALSE, static_cast<DWORD>(pid));
    if (handle == nullptr) {
        const DWORD failure = GetLastError();
        // No such process; or one of another user's, which is no listener of ours.
        if (failure != ERROR_INVALID_PARAMETER && failure != ERROR_ACCESS_DENIED) {
            error = QStringLiteral("OpenProcess(%1): %2").arg(pid).arg(systemError(failure));
        }
        return std::nullopt;
    }
    return ListenerProcess(pid, reinterpret_cast<std::intptr_t>(handle));
}

ListenerProcess::~ListenerProcess() {
    if (handle_ != -1) {
        CloseHandle(asHandle(handle_));
    }
}

// Windows tells a process's program but not its working directory (that lies in the process's
// own memory): the program is checked.
bool ListenerProcess::isListener(const QString& program, const QString&, QString& error) const {
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(asHandle(handle_), &exitCode) || exitCode != STILL_ACTIVE) {
        return false;
    }
    wchar_t path[MAX_PATH * 4];
    DWORD size = static_cast<DWORD>(std::size(path));
    if (!QueryFullProcessImageNameW(asHandle(handle_), 0, path, &size)) {
        error = QStringLiteral("QueryFullProcessImageNameW(%1): %2")
                    .arg(pid_)
                    .arg(systemError(GetLastError()));
        return false;
    }
    const QString running =
        QDir::cleanPath(QDir::fromNativeSeparators(QString::fromWCharArray(path, size)));
    const QString canonical = QFileInfo(program).canonicalFilePath();
    const QString expected = canonical.isEmpty() ? QDir::cleanPath(program) : canonical;
    return running.compare(expected, Qt::CaseInsensitive) == 0;
}

// Another process's command line is not asked for here: the hook sees a running listener's
// hotkey before any window, so the recording never gets it.
std::optional<QStringList> ListenerProcess::arguments() const {
    return std::nullopt;
}

bool ListenerProcess::askToEnd(QString& error) {
    return end(error);
}

bool ListenerProcess::end(QString& error) {
    if (!TerminateProcess(asHandle(handle_), 1)) {
        error =
            QStringLiteral("taskkill /F /PID %1: %2").arg(pid_).arg(systemError(GetLastError()));
        return false;
    }
    return true;
}

}  // namespace zelvar::gui
