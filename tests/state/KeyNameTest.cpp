/*
 * Checks the vocabulary that links key names to keys, in both directions. Each row gives a name
 * and the key it must be read as, or no key when the name is outside the vocabulary. Where there
 * is a key, it is also turned back into a name, which must be the very same text.
 */
#include <gtest/gtest.h>

#include "KeyName.h"

namespace zelvar::state {
namespace {

struct NameCase {
    std::string name;
    std::optional<Key> key;
};

void PrintTo(const NameCase& name, std::ostream* out) {
    *out << '"' << name.name << '"';
}

class KeyNameTable : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNameTable, NamesAndKeysCorrespond) {
    EXPECT_EQ(keyFromName(GetParam().name), GetParam().key) << '"' << GetParam().name << '"';
    // A row without a key has nothing to turn back into a name, and dereferencing its empty
    // optional would be undefined.
    if (GetParam().key) {
        EXPECT_EQ(keyName(*GetParam().key), GetParam().name);
    }
}

// A character key is one UTF-8 character, not one byte: "\xC3\x9F" is two bytes and gives U+00DF,
// while "\xC3" alone is a cut-off sequence and "ab" is two characters, so both give no key. A tab
// is a single character and still no name. Case matters, so "Ctrl" fails, and the function keys
// end at f24.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyNameTable,
    ::testing::Values(
        NameCase{"ctrl", ModifierKey::Ctrl}, NameCase{"shift", ModifierKey::Shift},
        NameCase{"alt", ModifierKey::Alt}, NameCase{"meta", ModifierKey::Meta},
        NameCase{"a", CharacterKey{U'a'}}, NameCase{"7", CharacterKey{U'7'}},
        NameCase{" ", CharacterKey{U' '}}, NameCase{"+", CharacterKey{U'+'}},
        NameCase{",", CharacterKey{U','}}, NameCase{"\xC3\x9F", CharacterKey{U'\u00DF'}},
        NameCase{"enter", NamedKey::Enter}, NameCase{"page up", NamedKey::PageUp},
        NameCase{"arrow left", NamedKey::ArrowLeft}, NameCase{"caps lock", NamedKey::CapsLock},
        NameCase{"print screen", NamedKey::PrintScreen},
        NameCase{"context menu", NamedKey::ContextMenu}, NameCase{"f1", NamedKey::F1},
        NameCase{"f13", NamedKey::F13}, NameCase{"f24", NamedKey::F24},
        NameCase{"numpad 0", NamedKey::Numpad0}, NameCase{"numpad 9", NamedKey::Numpad9},
        NameCase{"numpad add", NamedKey::NumpadAdd},
        NameCase{"numpad multiply", NamedKey::NumpadMultiply},
        NameCase{"numpad enter", NamedKey::NumpadEnter},
        // Outside the vocabulary.
        NameCase{"", std::nullopt}, NameCase{"f25", std::nullopt}, NameCase{"Ctrl", std::nullopt},
        NameCase{"control left", std::nullopt}, NameCase{"ab", std::nullopt},
        NameCase{"\t", std::nullopt}, NameCase{"\xC3", std::nullopt}));

}  // namespace
}  // namespace zelvar::state
