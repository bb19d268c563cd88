#include "FakeKeyboard.h"

#include <stdexcept>

namespace zelvar::testing {

void FakeKeyboard::waitForHotkey(const std::string& hotkey) {
    waitedFor.push_back(hotkey);
    if (next_ >= presses_.size()) {
        throw std::logic_error("FakeKeyboard: waited beyond the scripted presses");
    }
    presses_[next_++]();
}

}  // namespace zelvar::testing
