#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileReplacement.h"

namespace zelvar::state {
namespace {

std::string failure(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

bool writeAll(int descriptor, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<std::string> replaceFileContent(const std::string& temporaryPath,
                                              const std::string& path, std::string_view content) {
    const int descriptor =
        ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return failure("cannot write", path, errno);
    }
    // Space runs out at the write or, on some file systems, only at the flush.
    const bool flushed = writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    const int writeError = errno;
    const bool closed = ::close(descriptor) == 0;
    if (!flushed || !closed) {
        const int error = !flushed ? writeError : errno;
        ::unlink(temporaryPath.c_str());
        return failure("cannot write", path, error != 0 ? error : EIO);
    }
    if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporaryPath.c_str());
        return failure("cannot replace", path, error);
    }
    return std::nullopt;
}

}  // namespace zelvar::state
