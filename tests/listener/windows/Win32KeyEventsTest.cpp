/*
 * Checks which Windows key events count as a named key. A table row turns a name into a key with
 * keyFromName, takes its events from keyEventsOf, and asks matches about one virtual key and
 * extended flag. A separate test expects a failure for a character that no key types.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "ExitCode.h"
#include "ListenerFailure.h"
#include "Win32KeyEvents.h"

namespace zelvar::listener {
namespace {

using state::keyFromName;

struct KeyCase {
    const char* name;
    std::uint32_t virtualKey;
    // Tells apart keys that share a virtual key: VK_RETURN is "enter" without the flag and "numpad
    // enter" with it. VK_END without it is "numpad 1" with Num Lock off, and with it "end".
    bool extended;
    bool matches;
};

void PrintTo(const KeyCase& key, std::ostream* out) {
    *out << '"' << key.name << '"';
}

class KeyEventsTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyEventsTable, NamesTheKeyEventsOfTheKey) {
    const KeyCase& key = GetParam();
    const auto parsed = keyFromName(key.name);
    // Must stop the test here, because parsed is dereferenced on the next line.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(matches(keyEventsOf(*parsed), key.virtualKey, key.extended), key.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventsTable,
    ::testing::Values(
        KeyCase{"a", 'A', false, true}, KeyCase{"a", 'B', false, false},
        KeyCase{"7", '7', false, true}, KeyCase{" ", VK_SPACE, false, true},
        KeyCase{",", VK_OEM_COMMA, false, true}, KeyCase{"ctrl", VK_LCONTROL, false, true},
        KeyCase{"ctrl", VK_RCONTROL, true, true}, KeyCase{"alt", VK_RMENU, true, true},
        KeyCase{"enter", VK_RETURN, false, true}, KeyCase{"enter", VK_RETURN, true, false},
        KeyCase{"numpad enter", VK_RETURN, true, true},
        KeyCase{"numpad 1", VK_NUMPAD1, false, true}, KeyCase{"numpad 1", VK_END, false, true},
        KeyCase{"numpad 1", VK_END, true, false}, KeyCase{"end", VK_END, true, true},
        KeyCase{"f24", VK_F24, false, true}, KeyCase{"arrow up", VK_UP, true, true},
        KeyCase{"context menu", VK_APPS, true, true}));

TEST(KeyEvents, ACharacterNoKeyTypesIsAnUnknownKey) {
    try {
        keyEventsOf(state::CharacterKey{U'\u4E2D'});
        FAIL() << "no failure";
    } catch (const ListenerFailure& failure) {
        EXPECT_EQ(failure.code(), kUnknownKeyName);
    }
}

}  // namespace
}  // namespace zelvar::listener
