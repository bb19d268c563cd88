#pragma once

#include <chrono>
#include <thread>

namespace zelvar::testing {

// Asks `condition` every `period` until it holds, for at most `timeout`; whether it held.
template <typename Condition>
bool eventually(Condition condition,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(3000),
                std::chrono::milliseconds period = std::chrono::milliseconds(20)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(period);
    }
    return true;
}

}  // namespace zelvar::testing
