/*
 * Looks up the key chord that types one character on a given keyboard layout and compares it with
 * a table of Linux key codes. Each case builds its own LayoutKeys, requires the layout to be known
 * and then asks for the chord. A separate test takes a layout name that xkb does not have.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LayoutKeys.h"

namespace zelvar::listener {
namespace {

struct Case {
    const char* layout;
    const char* variant;
    char32_t character;
    std::optional<std::vector<unsigned>> chord;  // the modifiers, then the key; none: no key
};

void PrintTo(const Case& layout, std::ostream* out) {
    *out << layout.layout << "(" << layout.variant << ") U+" << std::hex
         << static_cast<unsigned>(layout.character);
}

class LayoutChords : public ::testing::TestWithParam<Case> {};

TEST_P(LayoutChords, AreTheKeysThatTypeTheCharacterWithTheFewestModifiers) {
    const Case& layout = GetParam();
    const LayoutKeys keys(layout.layout, layout.variant);
    // Ends the case for an unknown layout, so that it is not mistaken for one that lacks the
    // character.
    ASSERT_TRUE(keys.known());
    const std::optional<LayoutKeys::Chord> chord = keys.chordFor(layout.character);
    // Fatal on a mismatch, since layout.chord is dereferenced below.
    ASSERT_EQ(chord.has_value(), layout.chord.has_value());
    if (chord) {
        // The key goes last, so W on "us" gives {42, 17}.
        std::vector<unsigned> keysInOrder = chord->modifiers;
        keysInOrder.push_back(chord->key);
        EXPECT_EQ(keysInOrder, *layout.chord);
    }
}

// Linux's key codes: 12 is the key right of 0, 31 S, 17 W, 42 left Shift, 100 AltGr.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutChords,
    ::testing::Values(Case{"de", "", U'\u00DF', std::vector<unsigned>{12}},
                      Case{"de", "nodeadkeys", U'\u00DF', std::vector<unsigned>{12}},
                      Case{"at", "", U'\u00DF', std::vector<unsigned>{12}},
                      Case{"us", "", U'\u00DF', std::nullopt},
                      Case{"ru", "", U'\u00DF', std::nullopt},
                      Case{"us", "intl", U'\u00DF', std::vector<unsigned>{100, 31}},
                      Case{"us", "", U'W', std::vector<unsigned>{42, 17}},
                      Case{"de", "", U'\u20AC', std::vector<unsigned>{100, 18}}));

TEST(LayoutKeys, ALayoutThatXkbDoesNotKnowIsNone) {
    EXPECT_FALSE(LayoutKeys("zz-no-such-layout", "").known());
}

}  // namespace
}  // namespace zelvar::listener
