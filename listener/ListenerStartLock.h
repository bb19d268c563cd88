#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace zelvar::listener {

// Held while a listener takes over, from taking the keys to recording itself, so that listeners
// started at the same moment take over one after another and the last one listens. Waits while
// another listener holds it, for `patience` at most: a start that is stuck (a stopped process)
// must not keep every later one waiting. Throws ListenerFailure when the state folder cannot be
// opened, and when it is still held after that wait, naming the holder where the system tells.
class ListenerStartLock {
public:
    static constexpr std::chrono::milliseconds kPatience{5000};

    explicit ListenerStartLock(const std::string& stateFolder,
                               std::chrono::milliseconds patience = kPatience);
    ~ListenerStartLock();
    ListenerStartLock(const ListenerStartLock&) = delete;
    ListenerStartLock& operator=(const ListenerStartLock&) = delete;

private:
    std::intptr_t handle_;
};

}  // namespace zelvar::listener
