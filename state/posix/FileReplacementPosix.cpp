#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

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
    // Held until the rename: a sweep leaves a file alone while its writer lives.
    ::flock(descriptor, LOCK_EX);
    // Space runs out at the write or, on some file systems, only at the flush.
    const bool flushed = writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    if (!flushed) {
        const int error = errno;
        ::unlink(temporaryPath.c_str());
        ::close(descriptor);
        return failure("cannot write", path, error != 0 ? error : EIO);
    }
    if (std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporaryPath.c_str());
        ::close(descriptor);
        return failure("cannot replace", path, error);
    }
    // The content is on the disk (fsync) and in place: a close has nothing left to fail at.
    ::close(descriptor);
    return std::nullopt;
}

void removeIfAbandoned(const std::string& path, std::chrono::seconds age) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    struct stat held {};
    const bool old = ::fstat(descriptor, &held) == 0 && S_ISREG(held.st_mode) &&
                     std::time(nullptr) - held.st_mtime >= age.count();
    // A writer holds its file from creation to rename; one we can lock has none.
    if (old && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
        struct stat named {};
        // Still the file we hold under that name, not one made there since.
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            ::unlink(path.c_str());
        }
    }
    ::close(descriptor);
}

}  // namespace zelvar::state
