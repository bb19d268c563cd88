/*
 * Mounts a tmpfs over a folder, and can then fill it or make it read-only. A failed mount is kept
 * as text, not thrown, and that text also tells the destructor whether there is anything to
 * unmount. Check it before filling, as otherwise the writes go to the disk beneath.
 */
#include "SmallFileSystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zelvar::testing {

SmallFileSystem::SmallFileSystem(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=16k") != 0) {
        mountFailure_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
    }
}

SmallFileSystem::~SmallFileSystem() {
    // Detaching works even while a file in the mount is still open.
    if (mountFailure_.empty()) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

void SmallFileSystem::fill(const std::string& name) {
    const int descriptor = ::open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (descriptor < 0) {
        throw std::runtime_error("cannot create the filler file: " +
                                 std::string(std::strerror(errno)));
    }
    const char block[512] = {};
    while (::write(descriptor, block, sizeof block) > 0) {
    }
    // The last partial block: byte by byte until nothing more fits.
    while (::write(descriptor, block, 1) > 0) {
    }
    ::close(descriptor);
}

void SmallFileSystem::makeReadOnly() {
    // A remount changes the existing mount, so its files stay.
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16k") != 0) {
        throw std::runtime_error("cannot remount read-only: " + std::string(std::strerror(errno)));
    }
}

}  // namespace zelvar::testing
