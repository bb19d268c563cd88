#pragma once

#include <cstdint>
#include <string>

namespace zelvar::listener {

// Held while a listener takes over, from taking the keys to recording itself, so that listeners
// started at the same moment take over one after another and the last one listens. Waits while
// another listener holds it; throws ListenerFailure when the state folder cannot be opened.
class ListenerStartLock {
public:
    explicit ListenerStartLock(const std::string& stateFolder);
    ~ListenerStartLock();
    ListenerStartLock(const ListenerStartLock&) = delete;
    ListenerStartLock& operator=(const ListenerStartLock&) = delete;

private:
    std::intptr_t handle_;
};

}  // namespace zelvar::listener
