#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "StateFileChanges.h"

namespace zelvar::listener {

namespace {
// Everything that can give the file other content: written in place, replaced by a rename,
// removed, or the folder itself moved or removed.
constexpr std::uint32_t kChanges = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
}  // namespace

StateFileChanges::StateFileChanges(const std::string& folder, const std::string& fileName)
    : folder_(folder), fileName_(fileName) {
    const int handle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (handle < 0) {
        return;
    }
    handle_ = handle;
    if (!watchFolder()) {
        close(handle);
        handle_ = -1;
    }
}

StateFileChanges::~StateFileChanges() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}

bool StateFileChanges::watchFolder() {
    watch_ = inotify_add_watch(static_cast<int>(handle_), folder_.c_str(), kChanges);
    return watch_ >= 0;
}

bool StateFileChanges::mayHaveChanged() {
    bool changed = !asked_ || handle_ < 0;
    asked_ = true;
    if (handle_ < 0) {
        return true;
    }
    alignas(inotify_event) char buffer[4096];
    bool folderGone = false;
    while (true) {
        const ssize_t got = read(static_cast<int>(handle_), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Nothing more queued; any other failure cannot tell, so it says changed.
            changed = changed || (got < 0 && errno != EAGAIN);
            break;
        }
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const bool aboutTheFolder =
                (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) != 0;
            folderGone = folderGone || (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) != 0;
            if (aboutTheFolder || (event->len > 0 && fileName_ == event->name)) {
                changed = true;
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    // A moved folder is watched where it went, a removed one not at all: the folder now at the
    // name (a new one, as sync and backup tools make) is the state folder.
    if (folderGone && watch_ >= 0) {
        inotify_rm_watch(static_cast<int>(handle_), watch_);
        watch_ = -1;
    }
    if (watch_ < 0 && !watchFolder()) {
        return true;
    }
    return changed;
}

}  // namespace zelvar::listener
