/*
 * Checks which hotkey texts are refused, with which message, and how an accepted text is read into
 * keys. A table fixes the order of the rules by giving texts that break several at once. A second
 * test compares the modifier rule with a regular expression over thousands of generated texts. The
 * last one calls the reader directly, to see the keys and the name it stopped at.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "HotkeyReading.h"
#include "HotkeyRules.h"

namespace zelvar::state {
namespace {

// String copies of the refusal constants, so that they can stand in the table and be compared with
// what the check returns.
const std::string kPattern(kNeedsModifierRefusal);
const std::string kTooFew(kTooFewKeysRefusal);
const std::string kTooMany(kTooManyKeysRefusal);
const std::string kMeta(kMetaRefusal);
const std::string kNameless(kNamelessKeyRefusal);

struct RuleCase {
    const char* title;
    std::string text;
    std::string refusal;  // empty: accepted
};

// GoogleTest finds this by argument-dependent lookup and shows the title when a case fails,
// instead of the struct's raw bytes.
void PrintTo(const RuleCase& rule, std::ostream* out) {
    *out << rule.title;
}

class RulesInOrder : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RulesInOrder, TheFirstRuleThatFailsDecides) {
    // An accepted text gives no value, which value_or turns into the empty refusal that the table
    // uses for acceptance.
    EXPECT_EQ(hotkeyRefusal(GetParam().text).value_or(""), GetParam().refusal)
        << '"' << GetParam().text << '"';
}

// The rows show the order: "a" has too few keys as well but gets the modifier refusal, and so does
// "meta + a". Length is counted in pieces between spaces, not in keys: "ctrl + alt + shift + a"
// has 4 keys and 3 plus signs, 7 pieces, and passes, while "ctrl + shift + arrow up + a" also has
// 4 keys but 8 pieces, because "arrow up" counts twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, RulesInOrder,
    ::testing::Values(
        RuleCase{"empty", "", kPattern}, RuleCase{"a letter alone", "a", kPattern},
        RuleCase{"ctrl alone", "ctrl", kTooFew}, RuleCase{"ctrl + a", "ctrl + a", ""},
        RuleCase{"ctrl + 1", "ctrl + 1", ""}, RuleCase{"ctrl + shift", "ctrl + shift", ""},
        RuleCase{"four keys, seven pieces", "ctrl + alt + shift + a", ""},
        RuleCase{"five keys, nine pieces", "ctrl + alt + shift + a + b", kTooMany},
        RuleCase{"four keys, eight pieces", "ctrl + shift + arrow up + a", kTooMany},
        RuleCase{"ctrl + meta", "ctrl + meta", kMeta}, RuleCase{"meta + a", "meta + a", kPattern},
        RuleCase{"both Control keys", "ctrl + ctrl", ""},
        RuleCase{"Control and the space bar", "ctrl +  ", ""},
        RuleCase{"upper case", "CTRL + A", kPattern},
        RuleCase{"ctrl inside a word", "xctrl + a", kPattern},
        RuleCase{"ctrl next to a digit", "ctrl1 + a", kPattern},
        RuleCase{"ctrl next to an underscore", "ctrl_ + a", kPattern},
        RuleCase{"shift with punctuation", "shift + ,", ""},
        RuleCase{"meta in a word", "alt + metaphor", kMeta},
        RuleCase{"a named key", "alt + page down", ""},
        RuleCase{"a character beyond ASCII", "ctrl + alt + \xC3\xA4", ""},
        // The rules before the last pass these; the listener could not read them.
        RuleCase{"a key without a name", "ctrl +  + a", kNameless},
        RuleCase{"a key without a name last", "ctrl + ", kNameless},
        RuleCase{"ctrl next to a non-ASCII letter", "ctrl\xC3\xA4 + a",
                 "Hotkey can't contain the key \"ctrl\xC3\xA4\": the listener does not know it."},
        RuleCase{"alt on the second line", "a\nalt + b",
                 "Hotkey can't contain the key \"a\nalt\": the listener does not know it."},
        RuleCase{"a word no key is called", "ctrl + hyper",
                 "Hotkey can't contain the key \"hyper\": the listener does not know it."}));

// The rule was first written as an ECMAScript pattern with look-aheads ("." stops at line
// breaks, \b sits between ASCII word characters and others); the check says exactly what it
// says, over every text of up to three pieces from words, near-words, word characters,
// separators, line breaks and a non-ASCII letter.
TEST(HotkeyRules, TheModifierRuleSaysWhatThePatternSaid) {
    // Both look-aheads start from the same position, so the modifier and the letter must be
    // reachable on one line. The search tries each position, which is why "a\nalt + b" matches
    // from its second line on.
    static const std::regex pattern("(?=.*\\b(ctrl|alt|shift)\\b)(?=.*[a-zA-Z])",
                                    std::regex::ECMAScript);
    const std::vector<std::string> pieces{"ctrl", "alt", "shift", "ctr", "Alt", "x",       "_",
                                          "1",    " ",   "+",     "\n",  "\r",  "\xC3\xA9"};
    int compared = 0;
    // Held in a std::function because the lambda calls itself through this name. Each call checks
    // its text and then appends each piece in turn until no pieces are left to add.
    const std::function<void(const std::string&, int)> each = [&](const std::string& text,
                                                                  int left) {
        // Just the modifier refusal counts here. A text such as "ctrl" is refused later for having
        // too few keys, yet it passes this rule and must match the pattern.
        const bool refused = hotkeyRefusal(text) == std::optional<std::string>(kPattern);
        EXPECT_NE(refused, std::regex_search(text, pattern)) << '"' << text << '"';
        ++compared;
        for (std::size_t index = 0; left > 0 && index < pieces.size(); ++index) {
            each(text + pieces[index], left - 1);
        }
    };
    each("", 3);
    // Counts piece sequences of length 0 to 3, 1 + 13 + 169 + 2197 = 2380, so a recursion that
    // ends early cannot pass unnoticed.
    EXPECT_EQ(compared, 1 + 13 + 13 * 13 + 13 * 13 * 13);
}

TEST(HotkeyReading, ReadsEveryKeyOrStopsAtTheFirstNameOfNone) {
    // The text ends in a separator followed by a space, so its last key is the space bar. The
    // repeated ctrl must come back twice.
    const HotkeyReading read = readHotkeyText("ctrl + ctrl + page down +  ");
    EXPECT_FALSE(read.unknownName);
    EXPECT_EQ(read.keys, (std::vector<Key>{ModifierKey::Ctrl, ModifierKey::Ctrl, NamedKey::PageDown,
                                           CharacterKey{U' '}}));
    // The empty name between the two separators comes before "hyper" and is the one reported. It
    // is a present but empty string, distinct from nullopt, which means that no name was unknown.
    // The ctrl already read is dropped, so a failed reading carries no keys.
    const HotkeyReading nameless = readHotkeyText("ctrl +  + hyper");
    EXPECT_EQ(nameless.unknownName, std::optional<std::string>(""));
    EXPECT_TRUE(nameless.keys.empty());
    EXPECT_EQ(readHotkeyText("alt + hyper").unknownName, std::optional<std::string>("hyper"));
    EXPECT_TRUE(readHotkeyText("").keys.empty());
}

}  // namespace
}  // namespace zelvar::state
