/*
 * Keeps a separate list of windows for each warning, so that one does not silence the other.
 */
#include "ElevatedWindowWarning.h"

#include <algorithm>

namespace zelvar::listener {

bool ElevatedWindowWarning::onForeground(const Foreground& foreground) {
    // The call to tellOnce comes last because it records the window even as it answers.
    return !listenerElevated_ && foreground.elevated && foreground.window != 0 &&
           tellOnce(toldElevated_, foreground.window);
}

bool ElevatedWindowWarning::onTypingRefused(std::uint64_t window) {
    return tellOnce(toldRefused_, window);
}

bool ElevatedWindowWarning::tellOnce(std::deque<std::uint64_t>& told, std::uint64_t window) {
    if (std::find(told.begin(), told.end(), window) != told.end()) {
        return false;
    }
    // The 65th window pushes out the first.
    if (told.size() == kWindowsRemembered) {
        told.pop_front();
    }
    told.push_back(window);
    return true;
}

}  // namespace zelvar::listener
