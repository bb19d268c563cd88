#pragma once

#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HotkeyTrigger.h"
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
    struct Trigger {
        Win32KeyMatch key;
        std::vector<int> modifierCounts;  // per modifier: how many of its keys must be down
        std::vector<Win32KeyMatch> held;  // further keys that must be down
    };
    using PhysicalKey = std::uint32_t;  // virtual key with the extended flag in bit 16
    // A press kept back while the rest of its combination may follow.
    struct HeldBackKey {
        PhysicalKey key;
        std::uint32_t virtualKey;
        std::uint32_t scanCode;
        bool extended;
    };

    void runHookThread(std::wstring windowTitle);
    bool triggerMatches(const Trigger& trigger, std::uint32_t virtualKey, bool extended,
                        bool withHeldKeys = true) const;
    bool startsCombination(std::uint32_t virtualKey, bool extended) const;
    bool isDown(const Win32KeyMatch& match) const;
    int modifiersDown(state::ModifierKey modifier) const;

    std::string hotkey_;
    std::vector<Trigger> triggers_;

    std::mutex mutex_;
    std::condition_variable fired_;
    int pendingPresses_ = 0;
    std::set<PhysicalKey> down_;
    std::set<PhysicalKey> swallowed_;  // fired keys whose repeats and release are kept back too
    std::optional<HeldBackKey> heldBack_;
    std::thread hookThread_;
    unsigned long hookThreadId_ = 0;
    void* listenerWindow_ = nullptr;  // found by newer listeners through its title: the hotkey
    bool hookReady_ = false;
    std::string hookFailure_;
};

}  // namespace zelvar::listener
