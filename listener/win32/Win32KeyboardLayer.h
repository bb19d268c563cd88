#pragma once

#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "KeyMatcher.h"
#include "KeyboardLayer.h"
#include "Win32KeyEvents.h"

namespace zelvar::listener {

// The hotkey on Windows: a low-level keyboard hook sees every key, fires on the press that
// completes the combination and keeps that keystroke from the focused window; SendInput types
// the text. The hook runs on a thread of its own with its own message loop, so that it answers
// the system at once even while the listener is typing.
class Win32KeyboardLayer final : public KeyboardLayer {
public:
    Win32KeyboardLayer() = default;
    ~Win32KeyboardLayer() override;
    Win32KeyboardLayer(const Win32KeyboardLayer&) = delete;
    Win32KeyboardLayer& operator=(const Win32KeyboardLayer&) = delete;

    void takeHotkey(const std::string& hotkey) override;
    void confirmTakeover() override;
    void waitForHotkey() override;
    void typeText(std::u32string_view text) override;

    // Called by the hook for every key that a person pressed or released; true keeps the event
    // from the focused window.
    bool onKey(std::uint32_t virtualKey, std::uint32_t scanCode, bool extended, bool down);
    // Called by the hook when a modifier that typing pressed again goes down.
    void onModifierPressedAgain(std::uint32_t virtualKey);
    // A newer listener with the same hotkey asks this one to wake up as at a press.
    void wakeForHandOver();

private:
    using PhysicalKey = std::uint32_t;  // virtual key with the extended flag in bit 16
    // A press kept back while the rest of its combination may follow.
    struct HeldBackKey {
        PhysicalKey key;
        std::uint32_t virtualKey;
        std::uint32_t scanCode;
        bool extended;
    };

    void runHookThread(std::wstring windowTitle);
    int modifiersDown(state::ModifierKey modifier) const;

    std::string hotkey_;

    std::mutex mutex_;
    std::condition_variable fired_;
    int pendingPresses_ = 0;
    std::unique_ptr<KeyMatcher> matcher_;  // the keys down, the held-back and the fired ones
    std::optional<HeldBackKey> heldBack_;
    std::thread hookThread_;
    unsigned long hookThreadId_ = 0;
    void* listenerWindow_ = nullptr;  // found by newer listeners through its title: the hotkey
    bool hookReady_ = false;
    std::string hookFailure_;
};

}  // namespace zelvar::listener
