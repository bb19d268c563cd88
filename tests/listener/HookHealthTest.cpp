// When the keyboard hook is tested and put in again: sequences of looks, hook calls and system
// changes, with what each look asks for. Times are in seconds from the start; the self-test
// comes after 5 s without a call of the hook and may take 1 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HookHealth.h"

namespace zelvar::listener {
namespace {

using Reason = HookHealth::Reason;
using Step = HookHealth::Step;

// One step of a sequence. `expected` is compared for ticks and changes only, as the other two
// kinds return nothing to check; `change` is read for a change only.
struct Event {
    enum class Kind { Tick, QuietTick, Called, Refused, Change } kind;
    double at;  // seconds
    Step expected{};
    Reason change = Reason::Resumed;
};

// A look while keys are down. It may report a lost self-test but must not ask for a new one.
Event tick(double at, Step expected = {}) {
    return {Event::Kind::Tick, at, expected};
}
// A look with no key down, the only kind that may start a self-test.
Event quiet(double at, Step expected = {}) {
    return {Event::Kind::QuietTick, at, expected};
}
Event called(double at) {
    return {Event::Kind::Called, at};
}
Event refused(double at) {
    return {Event::Kind::Refused, at};
}
// A system change asks for the hook to be put in again at once, giving the same reason back and no
// self-test.
Event change(double at, Reason reason) {
    return {Event::Kind::Change, at, {false, reason}, reason};
}

const Step kSelfTest{true, std::nullopt};
const Step kLost{false, Reason::SelfTestLost};

struct Case {
    std::string name;
    std::vector<Event> events;
};

void PrintTo(const Case& health, std::ostream* out) {
    *out << health.name;
}

class HookHealthTable : public ::testing::TestWithParam<Case> {};

// Feeds the events of a case to one HookHealth in order, so each expectation depends on all events
// before it. The trace names the event's index and time, since the cases share these lines.
TEST_P(HookHealthTable, AsksForWhatTheHookNeeds) {
    const auto start = HookHealth::Clock::time_point{};
    // Turns seconds into the clock's time. The cast is explicit because fractional seconds do not
    // convert implicitly to whole clock ticks.
    const auto at = [&](double seconds) {
        return start + std::chrono::duration_cast<HookHealth::Clock::duration>(
                           std::chrono::duration<double>(seconds));
    };
    HookHealth health(start, std::chrono::seconds(5), std::chrono::seconds(1));
    int index = 0;
    for (const Event& event : GetParam().events) {
        SCOPED_TRACE("event " + std::to_string(index++) + " at " + std::to_string(event.at));
        switch (event.kind) {
            case Event::Kind::Tick:
                EXPECT_EQ(health.onTick(at(event.at), false), event.expected);
                break;
            case Event::Kind::QuietTick:
                EXPECT_EQ(health.onTick(at(event.at), true), event.expected);
                break;
            case Event::Kind::Called:
                health.onHookCalled(at(event.at));
                break;
            case Event::Kind::Refused:
                health.onSelfTestRefused(at(event.at));
                break;
            case Event::Kind::Change:
                EXPECT_EQ(health.onSystemChange(event.change, at(event.at)), event.expected);
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, HookHealthTable,
    ::testing::Values(
        Case{"NoTestBeforeTheInterval", {quiet(1), quiet(4.9)}},
        Case{"ATestOnceQuietForTheInterval", {quiet(5, kSelfTest), quiet(5.5)}},
        Case{"ATestThatComesBackKeepsTheHook",
             {quiet(5, kSelfTest), called(5.01), quiet(6), quiet(9.9), quiet(10.01, kSelfTest)}},
        Case{"ALostTestPutsTheHookInAgain", {quiet(5, kSelfTest), quiet(5.9), quiet(6.1, kLost)}},
        Case{"ALostTestCountsWhileKeysAreDown", {quiet(5, kSelfTest), tick(6.5, kLost)}},
        Case{"AfterPuttingItInTheNextTestWaitsAnInterval",
             {quiet(5, kSelfTest), quiet(6.1, kLost), quiet(11), quiet(11.2, kSelfTest)}},
        Case{"NoTestWhileKeysAreDown", {tick(5), tick(20), quiet(20.1, kSelfTest)}},
        Case{"TheUsersKeysShowTheHookIsThere",
             {called(4), quiet(5), quiet(8.9), called(8.95), quiet(13), quiet(13.95, kSelfTest)}},
        Case{"AKeyWhileTheTestIsOutShowsItToo",
             {quiet(5, kSelfTest), called(5.5), quiet(7), quiet(10.5, kSelfTest)}},
        Case{"ARefusedTestIsNotWaitedFor",
             {quiet(5, kSelfTest), refused(5), quiet(6.5), quiet(9.9), quiet(10, kSelfTest)}},
        Case{"AResumePutsItInAgain", {change(2, Reason::Resumed), quiet(6.9), quiet(7, kSelfTest)}},
        Case{"ASessionChangePutsItInAgainAndForgetsTheTest",
             {quiet(5, kSelfTest), change(5.2, Reason::SessionChanged), quiet(6.5),
              quiet(10.2, kSelfTest)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace zelvar::listener
