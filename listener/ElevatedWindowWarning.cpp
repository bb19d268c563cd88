#include "ElevatedWindowWarning.h"

#include <algorithm>

namespace zelvar::listener {

bool ElevatedWindowWarning::onForeground(const Foreground& foreground) {
    if (listenerElevated_ || !foreground.elevated || foreground.window == 0 ||
        std::find(told_.begin(), told_.end(), foreground.window) != told_.end()) {
        return false;
    }
    if (told_.size() == kWindowsRemembered) {
        told_.pop_front();
    }
    told_.push_back(foreground.window);
    return true;
}

}  // namespace zelvar::listener
