#include <windows.h>

#include <system_error>

#include "FileReplacement.h"

namespace zelvar::state {
namespace {

std::string failure(const char* what, const std::string& path, DWORD error) {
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
    flushed = flushed && FlushFileBuffers(file) != 0;
    const DWORD writeError = GetLastError();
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

}  // namespace zelvar::state
