/*
 * Checks the rule that turns a text into a signed 64-bit integer. White space around the number is
 * ignored, a sign and a 0x prefix are accepted, and what remains must be a number from end to end.
 * Text that breaks the rule, or a number out of range, must give no value rather than a partial or
 * clamped one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "NumberRule.h"

namespace zelvar::state {
namespace {

struct NumberCase {
    std::string text;
    std::optional<std::int64_t> value;
};

void PrintTo(const NumberCase& number, std::ostream* out) {
    *out << '"' << number.text << '"';
}

class NumberRuleTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRuleTable, ReadsTheWholeText) {
    EXPECT_EQ(parseInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

// Leading zeros do not mean octal, so "007" is 7. The lowest value has a magnitude one above kMax,
// so it must be accepted although its digits without the sign are refused. Hexadecimal follows the
// same range: 0x8000000000000000 is kMax + 1 and does not wrap to a negative number. Some literals
// are split in two because a hex escape would otherwise take the digits after it as its own. The
// bytes EF BC 91 are a full-width digit one, which does not count as a digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRuleTable,
    ::testing::Values(
        NumberCase{"10432", 10432}, NumberCase{"0", 0}, NumberCase{"007", 7}, NumberCase{"+12", 12},
        NumberCase{"-12", -12}, NumberCase{" 10432\r\n", 10432}, NumberCase{"\t\v\f10432 ", 10432},
        // Unicode white space: no-break space, ideographic space, BOM, line separator, NEL.
        NumberCase{"\xC2\xA0"
                   "42\xE3\x80\x80",
                   42},
        NumberCase{"\xEF\xBB\xBF"
                   "42",
                   42},
        NumberCase{"42\xE2\x80\xA8", 42},
        NumberCase{"\xC2\x85"
                   "42",
                   42},
        NumberCase{"0x1F", 31}, NumberCase{"0XfF", 255}, NumberCase{"-0x10", -16},
        NumberCase{"9223372036854775807", kMax}, NumberCase{"-9223372036854775808", kMin},
        NumberCase{"0x7FFFFFFFFFFFFFFF", kMax},
        // No value: too large, not a number, or only part of one.
        NumberCase{"9223372036854775808", std::nullopt},
        NumberCase{"-9223372036854775809", std::nullopt},
        NumberCase{"0x8000000000000000", std::nullopt},
        NumberCase{"99999999999999999999999", std::nullopt}, NumberCase{"", std::nullopt},
        NumberCase{"   ", std::nullopt}, NumberCase{"abc", std::nullopt},
        NumberCase{"12a", std::nullopt}, NumberCase{"1 2", std::nullopt},
        NumberCase{"+", std::nullopt}, NumberCase{"--1", std::nullopt},
        NumberCase{"0x", std::nullopt}, NumberCase{"1.5", std::nullopt},
        NumberCase{"\xEF\xBC\x91", std::nullopt},
        NumberCase{"\xFF"
                   "1",
                   std::nullopt}));

}  // namespace
}  // namespace zelvar::state
