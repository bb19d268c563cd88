#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "KeyMatcher.h"
#include "KeyboardLayer.h"
#include "Win32KeyEvents.h"

struct tagINPUT;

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
    KeyboardWake waitForHotkey() override;
    void typeText(std::u32string_view text) override;

    // Called by the hook for every key that a person pressed or released; true keeps the event
    // from the focused window.
    bool onKey(std::uint32_t virtualKey, std::uint32_t scanCode, bool extended, bool down);
    // Called by the hook when the last key of a typing has gone through.
    void onTypingThrough();
    // On the hook thread's loop: what was kept while that typing went through goes on.
    void sendKeptKeys();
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

    // A key event kept from the window while ß is still to be typed, or the point where the
    // hotkey fired again meanwhile.
    struct KeptKey {
        std::uint32_t virtualKey = 0;
        std::uint32_t scanCode = 0;
        bool extended = false;
        bool up = false;
        PhysicalKey key = 0;
        bool typesText = false;
    };

    void runHookThread(std::wstring windowTitle);
    int modifiersDown(state::ModifierKey modifier) const;
    void passOn(const KeptKey& kept, std::vector<tagINPUT>& into);
    void noteGivenToWindow(PhysicalKey key, bool up);
    bool appendKept(std::vector<tagINPUT>& into);

    std::string hotkey_;

    std::mutex mutex_;
    std::condition_variable fired_;
    int pendingPresses_ = 0;
    bool handOverPending_ = false;         // a newer listener with this hotkey has taken over
    std::unique_ptr<KeyMatcher> matcher_;  // the keys down, the held-back and the fired ones
    std::optional<HeldBackKey> heldBack_;
    // From a press that fires until its ß has gone through the hook, every key event is kept
    // and goes on behind the ß, in the order it came: nothing typed meanwhile overtakes it.
    bool typing_ = false;
    std::chrono::steady_clock::time_point typingSince_;  // the fire, or the typing sent last
    std::vector<KeptKey> kept_;
    std::set<PhysicalKey> windowDown_;  // the keys the window has been given down and not up
    std::thread hookThread_;
    unsigned long hookThreadId_ = 0;
    void* listenerWindow_ = nullptr;  // found by newer listeners through its title: the hotkey
    bool hookReady_ = false;
    std::string hookFailure_;
};

}  // namespace zelvar::listener
