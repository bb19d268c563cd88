/*
 * Checks that quotedForReport turns any text into one quoted line: valid UTF-8 stays readable,
 * control characters, quotes, backslashes and invalid bytes are escaped, and long text is cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "ReportText.h"

namespace zelvar::listener {
namespace {

struct ReportCase {
    const char* name;
    // A std::string, not a C string, so that a text can hold a NUL byte.
    std::string text;
    std::string shown;
};

class ReportTexts : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportTexts, AreOneQuotedLine) {
    const std::string shown = quotedForReport(GetParam().text);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_EQ(shown.find('\r'), std::string::npos);
}

// TabAndNul passes the length 5, since the literal alone would end at its NUL. Surrogate has the
// UTF-8 shape of U+D800, which is not valid UTF-8, so each byte is escaped.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReportTexts,
    ::testing::Values(ReportCase{"Plain", "ctrl + alt + a", "\"ctrl + alt + a\""},
                      ReportCase{"SpaceKey", "ctrl +  ", "\"ctrl +  \""},
                      ReportCase{"NonAscii", "ctrl + \xC3\xB6", "\"ctrl + \xC3\xB6\""},
                      ReportCase{"LineBreaks", "ctrl\n+ a\r\n", "\"ctrl\\n+ a\\r\\n\""},
                      ReportCase{"TabAndNul", std::string("a\tb\0c", 5), "\"a\\tb\\x00c\""},
                      ReportCase{"QuotesAndBackslash", "shift + \" \\", "\"shift + \\\" \\\\\""},
                      ReportCase{"InvalidBytes", "ctrl + \xFF\xC3", "\"ctrl + \\xFF\\xC3\""},
                      ReportCase{"Surrogate", "\xED\xA0\x80", "\"\\xED\\xA0\\x80\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportText, ALongTextIsCutWithItsLength) {
    const std::string text(10240, 'a');
    const std::string shown = quotedForReport(text);
    EXPECT_EQ(shown, "\"" + std::string(48, 'a') + "\xE2\x80\xA6\" (10240 bytes)");
}

// The cut at 48 bytes keeps 47 letters and only the first byte of ö, which is then escaped as
// \xC3; the length told is the whole text's, 47 + 2 + 40 = 89.
TEST(ReportText, ACutThroughACharacterShowsItsBytes) {
    const std::string text = std::string(47, 'a') + "\xC3\xB6" + std::string(40, 'b');
    EXPECT_EQ(quotedForReport(text),
              "\"" + std::string(47, 'a') + "\\xC3\xE2\x80\xA6\" (89 bytes)");
}

}  // namespace
}  // namespace zelvar::listener
