#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "ListenerFailure.h"
#include "ListenerStartLock.h"

namespace zelvar::listener {
namespace {

// Who holds the lock on the folder: the kernel lists every lock with its holder and its file.
std::string holderOf(int folder) {
    struct stat file {};
    if (::fstat(folder, &file) != 0) {
        return {};
    }
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, pid, where;
        // A waiting request is listed as "->" after the number of the lock it waits for.
        if (fields >> number >> kind && kind != "->" &&
            fields >> advisory >> mode >> pid >> where && kind == "FLOCK" && where == device) {
            return pid;
        }
    }
    return {};
}

}  // namespace

// The lock is on the state folder itself: it exists wherever listeners share state, and a
// process that dies holding it lets go with its last descriptor.
ListenerStartLock::ListenerStartLock(const std::string& stateFolder,
                                     std::chrono::milliseconds patience) {
    const int folder = ::open(stateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        throw ListenerFailure(kStateFileFailure,
                              "cannot open " + stateFolder + ": " + std::strerror(errno));
    }
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (error == EINTR) {
            continue;
        }
        const std::string holder = error == EWOULDBLOCK ? holderOf(folder) : std::string();
        ::close(folder);
        if (error != EWOULDBLOCK) {
            throw ListenerFailure(kStateFileFailure,
                                  "cannot lock " + stateFolder + ": " + std::strerror(error));
        }
        throw ListenerFailure(
            kStateFolderBusy,
            "the state folder " + stateFolder + " is held by " +
                (holder.empty() ? std::string("another process") : "process " + holder) +
                "; gave up waiting after " + std::to_string(patience.count()) + " ms");
    }
    handle_ = folder;
}

ListenerStartLock::~ListenerStartLock() {
    ::close(static_cast<int>(handle_));
}

}  // namespace zelvar::listener
