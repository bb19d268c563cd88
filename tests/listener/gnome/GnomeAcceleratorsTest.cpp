/*
 * Checks how a written hotkey becomes the accelerator strings that GNOME Shell binds, and which
 * hotkeys are refused. Both tables send the hotkey through parseHotkeyCombination and on to
 * gnomeAccelerators, which takes the written text as well. One table compares the whole list of
 * accelerators, the other the code and the exact words of the ListenerFailure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GnomeAccelerators.h"
#include "HotkeyCombination.h"
#include "ListenerFailure.h"

namespace zelvar::listener {
namespace {

struct Case {
    const char* hotkey;
    std::vector<std::string> accelerators;
};

class GnomeAcceleratorNames : public ::testing::TestWithParam<Case> {};

TEST_P(GnomeAcceleratorNames, NameTheKeysAsTheShellReadsThem) {
    const std::string hotkey = GetParam().hotkey;
    // The lists are compared element by element, so their order counts: "ctrl + numpad 1" must
    // give KP_1 before KP_End. A modifier written twice must come out once, as "ctrl + ctrl + a"
    // shows.
    EXPECT_EQ(gnomeAccelerators(parseHotkeyCombination(hotkey), hotkey), GetParam().accelerators);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeAcceleratorNames,
    ::testing::Values(Case{"ctrl + alt + s", {"<Control><Alt>s"}},
                      // Any order of the same keys is the same accelerator.
                      Case{"alt + ctrl + s", {"<Control><Alt>s"}},
                      Case{"shift + meta + f5", {"<Shift><Super>F5"}},
                      Case{"ctrl + ctrl + a", {"<Control>a"}},
                      Case{"ctrl + alt + ä", {"<Control><Alt>adiaeresis"}},
                      Case{"ctrl + alt + +", {"<Control><Alt>plus"}},
                      Case{"ctrl + page up", {"<Control>Prior"}}, Case{"f9", {"F9"}},
                      // Num Lock on and off.
                      Case{"ctrl + numpad 1", {"<Control>KP_1", "<Control>KP_End"}}));

struct Refusal {
    const char* hotkey;
    const char* reason;
};

class GnomeAcceleratorRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(GnomeAcceleratorRefusals, SayWhyWithTheUnknownKeyStatus) {
    const std::string hotkey = GetParam().hotkey;
    try {
        // Coming back from this line at all fails the test. A ListenerFailure from either call
        // ends up in the catch, where the message must quote the hotkey.
        gnomeAccelerators(parseHotkeyCombination(hotkey), hotkey);
        FAIL() << "bound " << hotkey;
    } catch (const ListenerFailure& failure) {
        EXPECT_EQ(failure.code(), kUnknownKeyName);
        EXPECT_EQ(std::string(failure.what()), GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeAcceleratorRefusals,
    ::testing::Values(Refusal{"ctrl + alt",
                              "GNOME Shell cannot bind \"ctrl + alt\": it binds one "
                              "key with modifiers, not modifiers alone"},
                      Refusal{"ctrl + a + b",
                              "GNOME Shell cannot bind \"ctrl + a + b\": it binds "
                              "one key with modifiers, not two keys besides them"}));

}  // namespace
}  // namespace zelvar::listener
