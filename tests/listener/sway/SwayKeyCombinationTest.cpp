#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "SwayKeyCombination.h"

namespace zelvar::listener {
namespace {

struct Case {
    const char* hotkey;
    std::vector<std::string> bound;
};

class SwayKeyCombinations : public ::testing::TestWithParam<Case> {};

TEST_P(SwayKeyCombinations, NameTheKeysAsBindsymDoes) {
    EXPECT_EQ(swayKeyCombinations(parseHotkeyCombination(GetParam().hotkey)), GetParam().bound);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwayKeyCombinations,
    ::testing::Values(
        Case{"ctrl + alt + s", {"Ctrl+Mod1+s"}},
        // The same keys in any order are the same binding, so a newer listener replaces it.
        Case{"alt + ctrl + s", {"Ctrl+Mod1+s"}}, Case{"shift + meta + f5", {"Shift+Mod4+F5"}},
        Case{"ctrl + ctrl + a", {"Ctrl+a"}}, Case{"ctrl + alt + ä", {"Ctrl+Mod1+adiaeresis"}},
        Case{"ctrl + alt + +", {"Ctrl+Mod1+plus"}}, Case{"ctrl + b + a", {"Ctrl+a+b"}},
        Case{"ctrl + page up", {"Ctrl+Prior"}},
        // Num Lock on and off.
        Case{"ctrl + numpad 1", {"Ctrl+KP_1", "Ctrl+KP_End"}},
        Case{"ctrl + numpad 1 + numpad 2",
             {"Ctrl+KP_1+KP_2", "Ctrl+KP_2+KP_End", "Ctrl+KP_1+KP_Down", "Ctrl+KP_Down+KP_End"}}));

}  // namespace
}  // namespace zelvar::listener
