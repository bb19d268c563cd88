#pragma once

#include <chrono>
#include <optional>

namespace zelvar::listener {

// Whether the system still calls the listener's keyboard hook. Windows removes a low-level hook
// whose procedure was slow once (and may after sleep or a locked session) and says nothing, so
// the hook is put in again after a resume or a session change, and whenever a marked key, sent
// while the keyboard is quiet, does not come back through it in time. Any call of the hook
// shows that it is there.
class HookHealth {
public:
    using Clock = std::chrono::steady_clock;

    enum class Reason { Resumed, SessionChanged, SelfTestLost };

    struct Step {
        bool sendSelfTest = false;
        std::optional<Reason> installAgain;

        bool operator==(const Step&) const = default;
    };

    // `interval`: how long the hook may go uncalled before a self-test; `bound`: how long the
    // self-test may take to come back.
    HookHealth(Clock::time_point now, Clock::duration interval, Clock::duration bound);

    // The periodic look. `keyboardQuiet`: no key is down and nothing waits to be typed, so that
    // the self-test's key falls among no keys of the user's.
    Step onTick(Clock::time_point now, bool keyboardQuiet);
    // The system resumed from sleep, or the session was locked, unlocked or connected to.
    Step onSystemChange(Reason reason, Clock::time_point now);
    // The hook was called: by a key of the user's, our own typing or the self-test.
    void onHookCalled(Clock::time_point now);
    // The system did not take the self-test's key (while the session is locked, or a program
    // that runs as administrator is in front): nothing is waited for, and the next test comes an
    // interval later.
    void onSelfTestRefused(Clock::time_point now);

private:
    Step installAgain(Reason reason, Clock::time_point now);

    Clock::duration interval_;
    Clock::duration bound_;
    Clock::time_point lastCalled_;
    std::optional<Clock::time_point> selfTestSentAt_;
};

const char* describe(HookHealth::Reason reason);

}  // namespace zelvar::listener
