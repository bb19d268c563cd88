/*
 * Runs a table of version strings through kwinTypesEveryKeysym: 6.5.0 and later give true, older
 * ones false, and so does text without both a major and a minor number.
 */
#include <gtest/gtest.h>

#include <string>

#include "KWinKeyboard.h"

namespace zelvar::listener {
namespace {

struct Case {
    const char* version;
    bool typesEveryKeysym;
};

class KWinVersions : public ::testing::TestWithParam<Case> {};

TEST_P(KWinVersions, FromPlasma65OnTypeEveryKeysym) {
    EXPECT_EQ(kwinTypesEveryKeysym(GetParam().version), GetParam().typesEveryKeysym)
        << GetParam().version;
}

// 6.10.1 must be true although "6.10" sorts before "6.5" as text.
INSTANTIATE_TEST_SUITE_P(Cases, KWinVersions,
                         ::testing::Values(Case{"6.3.6", false}, Case{"6.4.90", false},
                                           Case{"6.5.0", true}, Case{"6.10.1", true},
                                           Case{"7.0", true}, Case{"5.27.10", false},
                                           Case{"", false}, Case{"six", false}, Case{"6", false},
                                           Case{"6.", false}));

}  // namespace
}  // namespace zelvar::listener
