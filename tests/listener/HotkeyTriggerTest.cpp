/*
 * Checks the way from a hotkey's text to its triggers. parseHotkeyCombination() splits the text
 * into keys or throws a ListenerFailure, and planHotkeyTriggers() turns the keys into the presses
 * that can complete the hotkey. A trigger names the completing key, the modifiers it needs and
 * other keys that must be held, with how many of each.
 */
#include <gtest/gtest.h>

#include "HotkeyCombination.h"
#include "HotkeyTrigger.h"
#include "ListenerFailure.h"

namespace zelvar::listener {
namespace {

using state::CharacterKey;
using state::ModifierKey;
using state::NamedKey;
using Held = HotkeyTrigger::HeldKey;

struct PlanCase {
    std::string hotkey;
    std::vector<HotkeyTrigger> triggers;
};

void PrintTo(const PlanCase& plan, std::ostream* out) {
    *out << '"' << plan.hotkey << '"';
}

class TriggerPlan : public ::testing::TestWithParam<PlanCase> {};

// Whole lists are compared, so the order of the triggers counts as well: for "ctrl + a + b" the
// one completed by a comes first.
TEST_P(TriggerPlan, PlansWhichPressCompletesTheHotkey) {
    EXPECT_EQ(planHotkeyTriggers(parseHotkeyCombination(GetParam().hotkey)), GetParam().triggers)
        << '"' << GetParam().hotkey << '"';
}

constexpr auto kCtrl = ModifierKey::Ctrl;
constexpr auto kShift = ModifierKey::Shift;
constexpr auto kAlt = ModifierKey::Alt;
const CharacterKey kA{U'a'};
const CharacterKey kB{U'b'};

// "ctrl +  " ends in the space key and "ctrl + +" in the plus key, because the separator is a plus
// with a space on either side. A repeated character key adds nothing: "a + a" gives the same
// single trigger as one a would.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerPlan,
    ::testing::Values(
        PlanCase{"ctrl + alt + a", {{kA, {kCtrl, kAlt}, {}}}},
        PlanCase{"alt + ctrl + a", {{kA, {kCtrl, kAlt}, {}}}},
        PlanCase{"shift + f1", {{NamedKey::F1, {kShift}, {}}}},
        PlanCase{"ctrl + page up", {{NamedKey::PageUp, {kCtrl}, {}}}},
        PlanCase{"ctrl +  ", {{CharacterKey{U' '}, {kCtrl}, {}}}},
        PlanCase{"ctrl + +", {{CharacterKey{U'+'}, {kCtrl}, {}}}},
        PlanCase{"ctrl + numpad 1", {{NamedKey::Numpad1, {kCtrl}, {}}}},
        // Either non-modifier key may come last, with the other one held.
        PlanCase{"ctrl + a + b", {{kA, {kCtrl}, {Held{kB, 1}}}, {kB, {kCtrl}, {Held{kA, 1}}}}},
        // Both Control keys: one gives the modifier bit, both must be down.
        PlanCase{"ctrl + ctrl + a", {{kA, {kCtrl}, {Held{kCtrl, 2}}}}},
        // Modifiers only: whichever goes down last completes it.
        PlanCase{"ctrl + shift", {{kCtrl, {kShift}, {}}, {kShift, {kCtrl}, {}}}},
        PlanCase{"ctrl + ctrl", {{kCtrl, {kCtrl}, {}}}}, PlanCase{"ctrl", {{kCtrl, {}, {}}}},
        PlanCase{"a + ctrl", {{kA, {kCtrl}, {}}}}, PlanCase{"a + a", {{kA, {}, {}}}}));

class UnparsableHotkey : public ::testing::TestWithParam<std::string> {};

TEST_P(UnparsableHotkey, IsAnUnknownKeyFailure) {
    try {
        parseHotkeyCombination(GetParam());
        FAIL() << "parsed \"" << GetParam() << '"';
    } catch (const ListenerFailure& failure) {
        EXPECT_EQ(failure.code(), kUnknownKeyName);
    }
}

// "ctrl+alt+a" lacks the spaces and is taken as one unknown name, "ctrl +  + a" has an empty name
// in the middle, and "CTRL + A" fails because case matters.
INSTANTIATE_TEST_SUITE_P(Cases, UnparsableHotkey,
                         ::testing::Values("", "ctrl + hyper", "ctrl +  + a", "CTRL + A",
                                           "ctrl+alt+a", "ctrl + \xFF"));

TEST(UnparsableHotkey, TheReportNamesTheHotkeyAndTheName) {
    try {
        parseHotkeyCombination("ctrl + hyper");
        FAIL();
    } catch (const ListenerFailure& failure) {
        EXPECT_STREQ(failure.what(), "hotkey \"ctrl + hyper\": unknown key name \"hyper\"");
    }
}

}  // namespace
}  // namespace zelvar::listener
