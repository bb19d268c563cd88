#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ElevatedWindowWarning.h"
#include "HookHealth.h"
#include "KeySession.h"
#include "KeyboardLayer.h"
#include "ReportLines.h"
#include "Win32KeyEvents.h"

namespace zelvar::listener {

// The hotkey on Windows: a low-level keyboard hook sees every key, fires on the press that
// completes the combination and keeps that keystroke from the focused window; SendInput types
// the text. The hook runs on a thread of its own with its own message loop, so that it answers
// the system at once even while the listener is typing.
class Win32KeyboardLayer final : public KeyboardLayer {
public:
    // `reports`: the user's lines (the error output).
    explicit Win32KeyboardLayer(ReportLines& reports) : reports_(reports), refusalsSaid_(false) {}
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
    // On the hook thread: the hook was called, the periodic look, and the system's changes.
    void onHookCalled();
    void checkHook();
    void onSystemChange(HookHealth::Reason reason);

private:
    void runHookThread(std::wstring windowTitle);
    void act(const HookHealth::Step& step);
    // Says once for each window in front whose program runs as administrator when we do not.
    void lookAtTheForeground();
    // After the system took fewer of a typing's events than it was given.
    void typingRefused();
    void say(const std::string& line);
    // Keeps the hook as it is when it cannot be put in again.
    void installHookAgain(HookHealth::Reason reason);
    int modifiersDown(state::ModifierKey modifier) const;
    // What the session's keys look like to the system: it holds what the window was given.
    SystemKeys systemKeys() const;

    ReportLines& reports_;
    std::string hotkey_;

    std::mutex mutex_;
    std::condition_variable fired_;
    int pendingPresses_ = 0;
    bool handOverPending_ = false;  // a newer listener with this hotkey has taken over
    // From a press that fires until its ß has gone through the hook, the session holds the
    // keyboard: every key event is logged and goes on behind the ß, in the order it came, so
    // that nothing typed meanwhile overtakes it.
    std::unique_ptr<KeySession> session_;
    std::chrono::steady_clock::time_point typingSince_;  // the fire, or the typing sent last
    std::map<PlatformKey, std::uint32_t> scanCodes_;     // what the keyboard last sent for each key
    std::u32string text_;                                // what the hotkey types
    std::thread hookThread_;
    unsigned long hookThreadId_ = 0;
    void* listenerWindow_ = nullptr;  // found by newer listeners through its title: the hotkey
    bool hookReady_ = false;
    void* hook_ = nullptr;                  // the HHOOK; the hook thread's alone
    std::optional<HookHealth> hookHealth_;  // the hook thread's alone
    // The hook thread's alone: the window last seen in front, and what was said of such windows.
    void* lastForeground_ = nullptr;
    std::optional<ElevatedWindowWarning> elevatedWarning_;
    ElevatedWindowWarning refusalsSaid_;  // under mutex_: a typing refused, said once per window
    std::string hookFailure_;
};

}  // namespace zelvar::listener
