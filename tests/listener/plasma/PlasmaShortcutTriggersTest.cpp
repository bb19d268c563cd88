/*
 * Turns hotkey texts into the trigger strings for Plasma's portal and compares them with a table.
 * Each text is parsed first, then handed to plasmaShortcutTriggers as keys and as text. A second
 * table holds hotkeys that must be refused with a ListenerFailure and an exact message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "PlasmaShortcutTriggers.h"

namespace zelvar::listener {
namespace {

struct Case {
    const char* hotkey;
    // Holds two entries where Num Lock changes the keysym, as for numpad 1; their order counts in
    // the comparison.
    std::vector<std::string> triggers;
};

class PlasmaTriggerNames : public ::testing::TestWithParam<Case> {};

TEST_P(PlasmaTriggerNames, NameTheKeysAsThePortalReadsThem) {
    const std::string hotkey = GetParam().hotkey;
    // The text goes along beside the parsed keys; the refusal messages below quote it.
    EXPECT_EQ(plasmaShortcutTriggers(parseHotkeyCombination(hotkey), hotkey), GetParam().triggers);
}

// A repeated modifier is named once, and the key takes its keysym name: "+" becomes "plus", which
// keeps it apart from the separator.
INSTANTIATE_TEST_SUITE_P(Cases, PlasmaTriggerNames,
                         ::testing::Values(Case{"ctrl + alt + s", {"CTRL+ALT+s"}},
                                           // Any order of the same keys is the same trigger.
                                           Case{"alt + ctrl + s", {"CTRL+ALT+s"}},
                                           Case{"shift + meta + f5", {"SHIFT+LOGO+F5"}},
                                           Case{"ctrl + ctrl + a", {"CTRL+a"}},
                                           Case{"ctrl + alt + ä", {"CTRL+ALT+adiaeresis"}},
                                           Case{"ctrl + alt + +", {"CTRL+ALT+plus"}},
                                           Case{"ctrl + page up", {"CTRL+Prior"}},
                                           Case{"f9", {"F9"}},
                                           // Num Lock on and off.
                                           Case{"ctrl + numpad 1", {"CTRL+KP_1", "CTRL+KP_End"}}));

struct Refusal {
    const char* hotkey;
    const char* reason;
};

class PlasmaTriggerRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(PlasmaTriggerRefusals, SayWhyWithTheUnknownKeyStatus) {
    const std::string hotkey = GetParam().hotkey;
    try {
        plasmaShortcutTriggers(parseHotkeyCombination(hotkey), hotkey);
        // Reached when nothing was thrown. An exception of another type passes the catch below and
        // fails the case as well.
        FAIL() << "bound " << hotkey;
    } catch (const ListenerFailure& failure) {
        EXPECT_EQ(failure.code(), kUnknownKeyName);
        EXPECT_EQ(std::string(failure.what()), GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlasmaTriggerRefusals,
    ::testing::Values(Refusal{"ctrl + alt",
                              "Plasma cannot bind \"ctrl + alt\": it binds one key with "
                              "modifiers, not modifiers alone"},
                      Refusal{"ctrl + a + b",
                              "Plasma cannot bind \"ctrl + a + b\": it binds one key with "
                              "modifiers, not two keys besides them"}));

}  // namespace
}  // namespace zelvar::listener
