/*
 * Puts new content in place of a file by writing a temporary file, flushing it and renaming it
 * over the target, and deletes temporary files that have grown old. Until the rename the target is
 * not touched, so each earlier failure only has to delete the temporary file and return a message;
 * an empty optional means success.
 */
#include <windows.h>

#include <system_error>

#include "FileReplacement.h"

namespace zelvar::state {
namespace {

std::string failure(const char* what, const std::string& path, DWORD error) {
    // System messages usually end in a full stop and a line break, which would spoil the one-line
    // message.
    std::string reason = std::system_category().message(static_cast<int>(error));
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return std::string(what) + " " + path + ": " + reason;
}

}  // namespace

std::optional<std::string> replaceFileContent(const std::string& temporaryPath,
                                              const std::string& path, std::string_view content) {
    // CREATE_NEW fails when the name already exists, so another writer's temporary file is never
    // overwritten.
    const HANDLE file = CreateFileA(temporaryPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return failure("cannot write", path, GetLastError());
    }
    bool flushed = true;
    while (flushed && !content.empty()) {
        DWORD written = 0;
        flushed = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                            nullptr) != 0;
        content.remove_prefix(written);
    }
    // Empty content skips the loop but is still flushed, leaving an empty file.
    flushed = flushed && FlushFileBuffers(file) != 0;
    // Saved now, because CloseHandle may replace the thread's last error.
    const DWORD writeError = GetLastError();
    // Closed before the rename: a handle opened without sharing would block the move.
    const bool closed = CloseHandle(file) != 0;
    if (!flushed || !closed) {
        const DWORD error = !flushed ? writeError : GetLastError();
        DeleteFileA(temporaryPath.c_str());
        return failure("cannot write", path, error);
    }
    if (!MoveFileExA(temporaryPath.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileA(temporaryPath.c_str());
        return failure("cannot replace", path, error);
    }
    return std::nullopt;
}

// The writer opens its file with no sharing until it is renamed: while it lives, the file cannot
// be deleted.
void removeIfAbandoned(const std::string& path, std::chrono::seconds age) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // FILETIME counts steps of 100 nanoseconds, so an age of 60 seconds is 600,000,000 ticks.
    constexpr unsigned long long kTicksPerSecond = 10'000'000;
    if (ticks(now) - ticks(data.ftLastWriteTime) >= age.count() * kTicksPerSecond) {
        DeleteFileA(path.c_str());
    }
}

}  // namespace zelvar::state
