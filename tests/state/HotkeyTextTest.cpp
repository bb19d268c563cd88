/*
 * Checks that splitting a hotkey text into key names and joining names into a text undo each
 * other. The separator is a plus sign with a space on either side, and the difficult inputs are
 * names made of those same characters, or of nothing. A table pins exact results, and a loop then
 * tries combinations of the difficult names.
 */
#include <gtest/gtest.h>

#include "HotkeyText.h"

namespace zelvar::state {
namespace {

using Names = std::vector<std::string>;

struct SplitCase {
    std::string text;
    Names names;
};

void PrintTo(const SplitCase& split, std::ostream* out) {
    *out << '"' << split.text << '"';
}

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, SplitsIntoNamesAndJoinsBack) {
    EXPECT_EQ(splitHotkeyText(GetParam().text), GetParam().names) << '"' << GetParam().text << '"';
    EXPECT_EQ(joinHotkeyText(GetParam().names), GetParam().text);
}

// The number of spaces decides the name: "ctrl +   + a" has three between the plus signs, one of
// them being the space key, while "ctrl +  + a" has two, which both belong to separators and leave
// an empty name. In "ctrl + + + a" the middle plus is the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(
        SplitCase{"", {}}, SplitCase{"ctrl", {"ctrl"}},
        SplitCase{"ctrl + alt + a", {"ctrl", "alt", "a"}},
        SplitCase{"ctrl + page up", {"ctrl", "page up"}}, SplitCase{"ctrl +  ", {"ctrl", " "}},
        SplitCase{"  + ctrl", {" ", "ctrl"}}, SplitCase{"ctrl +   + a", {"ctrl", " ", "a"}},
        SplitCase{"ctrl + +", {"ctrl", "+"}}, SplitCase{"+ + ctrl", {"+", "ctrl"}},
        SplitCase{"ctrl + + + a", {"ctrl", "+", "a"}},
        SplitCase{"ctrl + + + +", {"ctrl", "+", "+"}}, SplitCase{"ctrl +  + a", {"ctrl", "", "a"}},
        SplitCase{"ctrl + ", {"ctrl", ""}}, SplitCase{"ctrl + ctrl", {"ctrl", "ctrl"}},
        SplitCase{"shift + arrow up + numpad 1", {"shift", "arrow up", "numpad 1"}}));

// Every pair and triple of the names that look most like the separator must come back whole.
TEST(HotkeyText, TrickyNamesRoundTripInEveryOrder) {
    const Names tricky{" ", "+", "", "a", "page up", "ctrl"};
    for (const auto& first : tricky) {
        for (const auto& second : tricky) {
            for (const auto& third : tricky) {
                // Repeats are included, giving 6 * 6 * 6 = 216 lists. With three names the joined
                // text holds two separators, so even three empty names differ from the empty text,
                // which splits into no names.
                const Names names{first, second, third};
                EXPECT_EQ(splitHotkeyText(joinHotkeyText(names)), names)
                    << '"' << joinHotkeyText(names) << '"';
            }
        }
    }
}

}  // namespace
}  // namespace zelvar::state
