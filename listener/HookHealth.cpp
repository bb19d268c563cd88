/*
 * Decides when to test the hook and when to install it again, leaving both acts to the caller
 * through the returned Step. A long enough silence starts a self-test, and selfTestSentAt_ is set
 * only while its answer is awaited. Any call of the hook counts as that answer.
 */
#include "HookHealth.h"

namespace zelvar::listener {

HookHealth::HookHealth(Clock::time_point now, Clock::duration interval, Clock::duration bound)
    : interval_(interval), bound_(bound), lastCalled_(now) {}

HookHealth::Step HookHealth::onTick(Clock::time_point now, bool keyboardQuiet) {
    if (selfTestSentAt_) {
        // With a bound of 2 s, a tick at exactly 2 s still waits.
        if (now - *selfTestSentAt_ > bound_) {
            return installAgain(Reason::SelfTestLost, now);
        }
        return {};
    }
    if (keyboardQuiet && now - lastCalled_ >= interval_) {
        selfTestSentAt_ = now;
        return {true, std::nullopt};
    }
    return {};
}

HookHealth::Step HookHealth::onSystemChange(Reason reason, Clock::time_point now) {
    return installAgain(reason, now);
}

void HookHealth::onHookCalled(Clock::time_point now) {
    lastCalled_ = now;
    selfTestSentAt_.reset();
}

void HookHealth::onSelfTestRefused(Clock::time_point now) {
    // No test key is on its way, so waiting for one would end in a needless reinstall.
    selfTestSentAt_.reset();
    lastCalled_ = now;
}

// The new hook counts as called: the next self-test comes an interval later.
HookHealth::Step HookHealth::installAgain(Reason reason, Clock::time_point now) {
    selfTestSentAt_.reset();
    lastCalled_ = now;
    return {false, reason};
}

const char* describe(HookHealth::Reason reason) {
    switch (reason) {
        case HookHealth::Reason::Resumed:
            return "the system resumed";
        case HookHealth::Reason::SessionChanged:
            return "the session changed";
        case HookHealth::Reason::SelfTestLost:
            return "its test key did not come back";
    }
    return "";
}

}  // namespace zelvar::listener
