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
    : fileName_(fileName) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) {
        return;
    }
    if (inotify_add_watch(watch, folder.c_str(), kChanges) < 0) {
        close(watch);
        return;
    }
    handle_ = watch;
}

StateFileChanges::~StateFileChanges() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}

bool StateFileChanges::mayHaveChanged() {
    bool changed = !asked_ || handle_ < 0;
    asked_ = true;
    if (handle_ < 0) {
        return true;
    }
    alignas(inotify_event) char buffer[4096];
    while (true) {
        const ssize_t got = read(static_cast<int>(handle_), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Nothing more queued; any other failure cannot tell, so it says changed.
            return changed || (got < 0 && errno != EAGAIN);
        }
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const bool aboutTheFolder =
                (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) != 0;
            if (aboutTheFolder || (event->len > 0 && fileName_ == event->name)) {
                changed = true;
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
}

}  // namespace zelvar::listener
