#include "FakeKeyboard.h"

#include <stdexcept>

namespace zelvar::testing {

void FakeKeyboard::takeHotkey(const std::string& hotkey) {
    taken.push_back(hotkey);
    if (refusal_) {
        throw *refusal_;
    }
}

void FakeKeyboard::confirmTakeover() {
    if (taken.empty()) {
        throw std::logic_error("FakeKeyboard: takeover confirmed before the hotkey was taken");
    }
    ++confirmations;
    if (onConfirm) {
        onConfirm();
    }
}

void FakeKeyboard::waitForHotkey() {
    if (confirmations == 0) {
        throw std::logic_error("FakeKeyboard: waited before the takeover was confirmed");
    }
    ++waits;
    if (next_ >= presses_.size()) {
        throw std::logic_error("FakeKeyboard: waited beyond the scripted presses");
    }
    presses_[next_++]();
}

}  // namespace zelvar::testing
