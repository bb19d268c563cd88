/*
 * Checks that a handover message survives being written as text and read back, and that other text
 * gives std::nullopt instead of a message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "HandoverMessage.h"

namespace zelvar::listener {
namespace {

using Kind = HandoverMessage::Kind;

TEST(HandoverMessage, EachKindIsReadBackAsWritten) {
    for (const Kind kind : {Kind::Take, Kind::Confirm, Kind::Leave}) {
        const HandoverMessage tick{kind, "4711", "Ctrl+Mod1+s"};
        EXPECT_EQ(HandoverMessage::read(tick.text()), tick) << tick.text();
    }
}

TEST(HandoverMessage, AKeyCombinationWithSpacesStaysWhole) {
    const HandoverMessage tick{Kind::Take, "12", "Ctrl+Mod1+s extra"};
    // A reader that split at every space would return "Ctrl+Mod1+s" and lose " extra".
    EXPECT_EQ(HandoverMessage::read(tick.text())->combination, "Ctrl+Mod1+s extra");
}

class ForeignTick : public ::testing::TestWithParam<const char*> {};

TEST_P(ForeignTick, IsNoListenersWord) {
    EXPECT_EQ(HandoverMessage::read(GetParam()), std::nullopt);
}

// The cases spoil the program word, the kind, the number or the combination. "take 12 " has the
// last space but nothing after it, and "-12" and "1x2" are not made of digits alone.
INSTANTIATE_TEST_SUITE_P(Cases, ForeignTick,
                         ::testing::Values("", "hello", "zelvar-listener take",
                                           "zelvar-listener take 12", "zelvar-listener take 12 ",
                                           "zelvar-listener steal 12 Ctrl+s",
                                           "zelvar-listener take -12 Ctrl+s",
                                           "zelvar-listener take 1x2 Ctrl+s",
                                           "other-program take 12 Ctrl+s"));

}  // namespace
}  // namespace zelvar::listener
