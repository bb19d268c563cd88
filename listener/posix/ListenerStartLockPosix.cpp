#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ListenerFailure.h"
#include "ListenerStartLock.h"

namespace zelvar::listener {

// The lock is on the state folder itself: it exists wherever listeners share state, and a
// process that dies holding it lets go with its last descriptor.
ListenerStartLock::ListenerStartLock(const std::string& stateFolder) {
    const int folder = ::open(stateFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        throw ListenerFailure(kStateFileFailure,
                              "cannot open " + stateFolder + ": " + std::strerror(errno));
    }
    while (::flock(folder, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(folder);
            throw ListenerFailure(kStateFileFailure,
                                  "cannot lock " + stateFolder + ": " + std::strerror(error));
        }
    }
    handle_ = folder;
}

ListenerStartLock::~ListenerStartLock() {
    ::close(static_cast<int>(handle_));
}

}  // namespace zelvar::listener
