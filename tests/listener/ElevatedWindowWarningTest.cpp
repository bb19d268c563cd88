// When the listener says that a window in front runs as administrator: once for each such window,
// never for an ordinary one, and never when the listener runs as administrator itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElevatedWindowWarning.h"

namespace zelvar::listener {
namespace {

struct Look {
    std::uint64_t window;
    bool elevated;
    bool said;
};

struct Case {
    std::string name;
    bool listenerElevated;
    std::vector<Look> looks;
};

void PrintTo(const Case& warning, std::ostream* out) {
    *out << warning.name;
}

class ElevatedWindowWarningTable : public ::testing::TestWithParam<Case> {};

TEST_P(ElevatedWindowWarningTable, SaysItOncePerElevatedWindow) {
    ElevatedWindowWarning warning(GetParam().listenerElevated);
    int index = 0;
    for (const Look& look : GetParam().looks) {
        SCOPED_TRACE("look " + std::to_string(index++));
        EXPECT_EQ(warning.onForeground({look.window, look.elevated}), look.said);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ElevatedWindowWarningTable,
    ::testing::Values(
        Case{"OrdinaryWindows", false, {{1, false, false}, {2, false, false}}},
        Case{"AnElevatedWindowOnce", false, {{1, true, true}, {1, true, false}}},
        Case{"EachElevatedWindowOnce",
             false,
             {{1, true, true}, {2, false, false}, {3, true, true}, {1, true, false}}},
        Case{"NotWhenTheListenerIsElevatedToo", true, {{1, true, false}, {2, true, false}}},
        Case{"NoWindowInFront", false, {{0, true, false}}},
        Case{"AWindowElevatedLaterIsToldThen", false, {{5, false, false}, {5, true, true}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The windows remembered are bounded: a window told long ago is told again.
TEST(ElevatedWindowWarning, ForgetsTheOldestOfManyWindows) {
    ElevatedWindowWarning warning(false);
    for (std::uint64_t window = 1; window <= 64; ++window) {
        ASSERT_TRUE(warning.onForeground({window, true}));
    }
    EXPECT_FALSE(warning.onForeground({64, true}));
    EXPECT_TRUE(warning.onForeground({65, true}));
    EXPECT_TRUE(warning.onForeground({1, true}));
    EXPECT_FALSE(warning.onForeground({3, true}));
}

// A refused typing is said once for each window in front, whatever the look said of it, and even
// when the listener runs as administrator (the sign-in screen refuses it too).
TEST(ElevatedWindowWarning, SaysARefusedTypingOncePerWindow) {
    ElevatedWindowWarning warning(true);
    EXPECT_FALSE(warning.onForeground({7, true}));
    EXPECT_TRUE(warning.onTypingRefused(7));
    EXPECT_FALSE(warning.onTypingRefused(7));
    EXPECT_TRUE(warning.onTypingRefused(8));
    EXPECT_TRUE(warning.onTypingRefused(0));
    EXPECT_FALSE(warning.onTypingRefused(0));
}

TEST(ElevatedWindowWarning, ARefusalAndTheLookAreToldApart) {
    ElevatedWindowWarning warning(false);
    EXPECT_TRUE(warning.onTypingRefused(3));
    EXPECT_TRUE(warning.onForeground({3, true}));
    EXPECT_FALSE(warning.onForeground({3, true}));
    EXPECT_FALSE(warning.onTypingRefused(3));
}

}  // namespace
}  // namespace zelvar::listener
