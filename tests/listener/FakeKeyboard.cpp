/*
 * Plays a scripted keyboard session and throws std::logic_error when the listener waits before
 * confirming or confirms before taking.
 */
#include "FakeKeyboard.h"

#include <stdexcept>

namespace zelvar::testing {

void FakeKeyboard::takeHotkey(const std::string& hotkey) {
    // Recorded before a refusal is thrown, so refused attempts show in `taken` too.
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

listener::KeyboardWake FakeKeyboard::waitForHotkey() {
    if (confirmations == 0) {
        throw std::logic_error("FakeKeyboard: waited before the takeover was confirmed");
    }
    ++waits;
    if (next_ >= presses_.size()) {
        throw std::logic_error("FakeKeyboard: waited beyond the scripted presses");
    }
    // Advanced before the press runs, so a press that throws is not played again.
    const std::size_t index = next_++;
    presses_[index]();
    return index < wakes_.size() ? wakes_[index] : listener::KeyboardWake{};
}

}  // namespace zelvar::testing
