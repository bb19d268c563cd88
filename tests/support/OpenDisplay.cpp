/*
 * Retries a failed connection up to 250 times, 20 ms apart, so a missing display costs at least
 * five seconds.
 */
#include "OpenDisplay.h"

#include <chrono>
#include <thread>

namespace zelvar::testing {

Display* openTestDisplay(const char* name) {
    Display* display = XOpenDisplay(name);
    for (int attempt = 0; display == nullptr && attempt < 250; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        display = XOpenDisplay(name);
    }
    return display;
}

}  // namespace zelvar::testing
