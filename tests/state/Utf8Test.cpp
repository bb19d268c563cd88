/*
 * Runs one table of byte strings through both decodeUtf8 and firstMalformedUtf8Offset, so that the
 * two must agree on what counts as well-formed text. A separate test pins down the offset that is
 * reported and takes a text through encoding and back. Each table row becomes a test of its own,
 * named after its label.
 */
#include <gtest/gtest.h>

#include "Utf8.h"

namespace zelvar::state {
namespace {

struct Utf8Case {
    const char* label;
    std::string bytes;
    bool wellFormed;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a row instead of its
// raw bytes.
void PrintTo(const Utf8Case& text, std::ostream* out) {
    *out << text.label;
}

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, DecodesOnlyWellFormedText) {
    EXPECT_EQ(decodeUtf8(GetParam().bytes).has_value(), GetParam().wellFormed);
    EXPECT_EQ(!firstMalformedUtf8Offset(GetParam().bytes).has_value(), GetParam().wellFormed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Table,
                         ::testing::Values(Utf8Case{"empty", "", true},
                                           Utf8Case{"ascii", "ctrl + alt + a", true},
                                           Utf8Case{"sharp s", "\xC3\x9F", true},
                                           Utf8Case{"euro", "\xE2\x82\xAC", true},
                                           Utf8Case{"emoji", "\xF0\x9F\x98\x80", true},
                                           Utf8Case{"highest", "\xF4\x8F\xBF\xBF", true},
                                           Utf8Case{"lone continuation", "\x80", false},
                                           Utf8Case{"latin1 byte", "caf\xE9", false},
                                           Utf8Case{"overlong slash", "\xC0\xAF", false},
                                           Utf8Case{"overlong three", "\xE0\x80\xAF", false},
                                           Utf8Case{"surrogate", "\xED\xA0\x80", false},
                                           Utf8Case{"above range", "\xF4\x90\x80\x80", false},
                                           Utf8Case{"truncated", "\xE2\x82", false},
                                           Utf8Case{"bad continuation", "\xE2\x28\xA1", false},
                                           Utf8Case{"invalid lead", "\xFF", false}),
                         [](const auto& info) {
                             std::string name = info.param.label;
                             for (char& c : name) {
                                 // GoogleTest accepts no spaces in a test name, so "sharp s"
                                 // becomes "sharp_s"; labels must stay distinct after this. The
                                 // cast keeps negative char values away from isalnum, which is
                                 // undefined for them.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(Utf8, ReportsTheOffsetOfTheFirstBadByteAndRoundTrips) {
    // Offsets count bytes, not characters: a and b are 0 and 1, the sharp s is 2 and 3, so FF is
    // at 4.
    EXPECT_EQ(firstMalformedUtf8Offset("ab\xC3\x9F\xFFz"), 4u);
    // These characters take one, two, three and four bytes in UTF-8.
    const std::u32string text = U"a\u00DF\u20AC\U0001F600";
    EXPECT_EQ(decodeUtf8(encodeUtf8(text)), text);
}

}  // namespace
}  // namespace zelvar::state
