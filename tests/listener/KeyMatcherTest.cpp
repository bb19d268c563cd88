// The matcher's decisions for the key orders that real keyboards send, with no display: the keys
// are a US keyboard's X11 keycodes, the orders those of fingers at 0 to 5 ms apart (one report of
// the keyboard or the next one), which reach the matcher as a sequence all the same.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "HotkeyCombination.h"
#include "KeyMatcher.h"

namespace zelvar::listener {
namespace {

using state::CharacterKey;
using state::Key;
using state::ModifierKey;

const std::map<std::string, PlatformKey> kKeys = {
    {"ctrl", 37},  {"rctrl", 105}, {"shift", 50}, {"rshift", 62}, {"alt", 64},
    {"ralt", 108}, {"super", 133}, {"a", 38},     {"b", 56},      {"c", 54},
    {"s", 39},     {"2", 11},      {"q", 24},     {"altgr", 92}};

// A US layout: both keys of each modifier, and each letter and digit on its own key; "@" is the
// shifted 2.
std::vector<PlatformKeyLocation> locateOnUsKeyboard(const Key& key) {
    if (const auto* modifier = std::get_if<ModifierKey>(&key)) {
        switch (*modifier) {
            case ModifierKey::Ctrl:
                return {{37}, {105}};
            case ModifierKey::Shift:
                return {{50}, {62}};
            case ModifierKey::Alt:
                return {{64}, {108}};
            case ModifierKey::Meta:
                return {{133}, {134}};
        }
    }
    if (const auto* character = std::get_if<CharacterKey>(&key)) {
        if (character->character == U'@') {
            return {{11, true}};
        }
        const std::string name(1, static_cast<char>(character->character));
        if (kKeys.count(name) > 0) {
            return {{kKeys.at(name)}};
        }
    }
    return {};
}

KeyMatcher matcherFor(const std::string& hotkey) {
    return KeyMatcher(
        planKeyMatcher(planHotkeyTriggers(parseHotkeyCombination(hotkey)), locateOnUsKeyboard));
}

// "+ctrl +a -a" in, "P F S" out: Pass, Fire, Swallow, HoldBack, and Q for "the held-back press
// first, then this event".
std::string decide(KeyMatcher& matcher, const std::string& events) {
    std::istringstream in(events);
    std::string event;
    std::string verdicts;
    while (in >> event) {
        const KeyDecision decision = matcher.onKey(kKeys.at(event.substr(1)), event[0] == '+');
        static const char kLetters[] = {'P', 'S', 'F', 'H', 'Q'};
        verdicts +=
            std::string(verdicts.empty() ? "" : " ") + kLetters[static_cast<int>(decision.verdict)];
    }
    return verdicts;
}

struct MatchCase {
    std::string name;
    std::string hotkey;
    std::string events;
    std::string verdicts;
};

void PrintTo(const MatchCase& match, std::ostream* out) {
    *out << match.name;
}

class KeyOrders : public ::testing::TestWithParam<MatchCase> {};

TEST_P(KeyOrders, DecideEachEventAsItCame) {
    KeyMatcher matcher = matcherFor(GetParam().hotkey);
    EXPECT_EQ(decide(matcher, GetParam().events), GetParam().verdicts)
        << GetParam().hotkey << ": " << GetParam().events;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyOrders,
    ::testing::Values(
        MatchCase{"PressAndLetGo", "ctrl + alt + a", "+ctrl +alt +a -a -alt -ctrl", "P P F S P P"},
        MatchCase{"AutoRepeatIsSwallowed", "ctrl + alt + a", "+ctrl +alt +a +a +a -a -alt -ctrl",
                  "P P F S S S P P"},
        MatchCase{"TapsWhileTheModifiersStayDown", "ctrl + alt + a",
                  "+ctrl +alt +a -a +a -a +a -a -alt -ctrl", "P P F S F S F S P P"},
        // Fingers lifting together: whatever order the releases come in, the key's is ours.
        MatchCase{"ModifiersLetGoBeforeTheKey", "ctrl + alt + a", "+ctrl +alt +a -alt -ctrl -a",
                  "P P F P P S"},
        MatchCase{"OneModifierBeforeTheKey", "ctrl + alt + a", "+ctrl +alt +a -ctrl -a -alt",
                  "P P F P S P"},
        // A key pressed as the hotkey's key goes up is the user's: it goes on.
        MatchCase{"NextKeyAsTheKeyGoesUp", "ctrl + alt + a", "+ctrl +alt +a -a +b -b -alt -ctrl",
                  "P P F S P P P P"},
        MatchCase{"NextKeyBeforeTheKeyGoesUp", "ctrl + alt + a",
                  "+ctrl +alt +a +b -a -b -alt -ctrl", "P P F P S P P P"},
        MatchCase{"KeyAfterTheModifiersWentUp", "ctrl + alt + a",
                  "+ctrl +alt +a -alt -ctrl +b -a -b", "P P F P P P S P"},
        MatchCase{"TheKeyWithoutItsModifiers", "ctrl + alt + a", "+ctrl +a -a -ctrl", "P P P P"},
        MatchCase{"TheKeyWithAnExtraModifier", "ctrl + alt + a", "+ctrl +alt +shift +a -a",
                  "P P P P P"},
        // A modifier pressed after the key does not make it the hotkey.
        MatchCase{"ModifierAfterTheKey", "ctrl + alt + a", "+ctrl +a +alt -a -alt -ctrl",
                  "P P P P P P"},
        MatchCase{"RightHandModifiers", "ctrl + alt + a", "+rctrl +ralt +a -a -ralt -rctrl",
                  "P P F S P P"},
        MatchCase{"ShiftedCharacter", "ctrl + @", "+ctrl +shift +2 -2", "P P F S"},
        MatchCase{"ShiftedCharacterWithoutShift", "ctrl + @", "+ctrl +2 -2", "P P P"},
        // Both Control keys: one of them alone is plain Ctrl+S, for the window.
        MatchCase{"BothControlKeys", "ctrl + ctrl + s", "+ctrl +rctrl +s -s -rctrl -ctrl",
                  "P P F S P P"},
        MatchCase{"OneControlKeyOfTwo", "ctrl + ctrl + s", "+ctrl +s -s -ctrl", "P P P P"},
        MatchCase{"ModifiersAlone", "ctrl + shift", "+ctrl +shift -shift -ctrl", "P F P P"},
        MatchCase{"ModifiersAloneOtherOrder", "ctrl + shift", "+shift +ctrl -ctrl -shift",
                  "P F P P"},
        MatchCase{"ModifiersAloneWithAThird", "ctrl + shift", "+alt +ctrl +shift", "P P P"},
        MatchCase{"BothControlKeysAlone", "ctrl + ctrl", "+ctrl +rctrl -rctrl -ctrl", "P F P P"},
        // Two keys: the first is held back until the next event says what it is.
        MatchCase{"TwoKeysComplete", "ctrl + a + b", "+ctrl +a +b -b -a -ctrl", "P H F S S P"},
        MatchCase{"TwoKeysOtherOrder", "ctrl + a + b", "+ctrl +b +a -a -b -ctrl", "P H F S S P"},
        MatchCase{"TwoKeysHeldBackRepeats", "ctrl + a + b", "+ctrl +a +a +a +b -b -a",
                  "P H S S F S S"},
        MatchCase{"FirstKeyAlone", "ctrl + a + b", "+ctrl +a -a -ctrl", "P H Q P"},
        MatchCase{"FirstKeyThenAnother", "ctrl + a + b", "+ctrl +a +c -c -a -ctrl", "P H Q P P P"},
        MatchCase{"FirstKeyThenAModifier", "ctrl + a + b", "+ctrl +a +shift +b", "P H Q P"},
        MatchCase{"TwoKeysWithoutTheModifier", "ctrl + a + b", "+a +b -b -a", "P P P P"},
        MatchCase{"TwoKeysTwiceWhileHeld", "ctrl + a + b", "+ctrl +a +b -b +b -b -a -ctrl",
                  "P H F S F S S P"},
        MatchCase{"TwoKeysWithBothControlKeysNeeded", "ctrl + ctrl + a + b",
                  "+ctrl +a +b -b -a -ctrl", "P P P P P P"}),
    [](const auto& info) { return info.param.name; });

TEST(KeyMatcher, HandsTheHeldBackPressOnByItsKey) {
    KeyMatcher matcher = matcherFor("ctrl + a + b");
    matcher.onKey(kKeys.at("ctrl"), true);
    EXPECT_EQ(matcher.onKey(kKeys.at("a"), true).verdict, KeyVerdict::HoldBack);
    EXPECT_EQ(matcher.heldBack(), kKeys.at("a"));
    const KeyDecision broken = matcher.onKey(kKeys.at("c"), true);
    EXPECT_EQ(broken, (KeyDecision{KeyVerdict::PassHeldBackFirst, kKeys.at("a")}));
    EXPECT_FALSE(matcher.heldBack());
}

TEST(KeyMatcher, AFiredKeyLetGoUnseenIsNoLongerKept) {
    KeyMatcher matcher = matcherFor("ctrl + alt + a");
    matcher.onKey(kKeys.at("ctrl"), true);
    matcher.onKey(kKeys.at("alt"), true);
    ASSERT_EQ(matcher.onKey(kKeys.at("a"), true).verdict, KeyVerdict::Fire);
    EXPECT_EQ(matcher.swallowed(), std::set<PlatformKey>{kKeys.at("a")});
    // The system says the keyboard holds only the modifiers now.
    matcher.resync({kKeys.at("ctrl"), kKeys.at("alt")});
    EXPECT_TRUE(matcher.swallowed().empty());
    EXPECT_EQ(matcher.onKey(kKeys.at("a"), true).verdict, KeyVerdict::Fire);
}

TEST(KeyMatcher, ResyncedModifiersDecideTheNextPress) {
    KeyMatcher matcher = matcherFor("ctrl + alt + a");
    matcher.resync({kKeys.at("ctrl"), kKeys.at("alt")});
    EXPECT_EQ(matcher.onKey(kKeys.at("a"), true).verdict, KeyVerdict::Fire);
    matcher.resync({kKeys.at("ctrl"), kKeys.at("a")});
    EXPECT_EQ(matcher.onKey(kKeys.at("a"), false).verdict, KeyVerdict::Swallow);
    EXPECT_EQ(matcher.onKey(kKeys.at("a"), true).verdict, KeyVerdict::Pass);
}

TEST(KeyMatcherPlan, MakesATriggerForEachWayAKeyIsTyped) {
    const KeyMatcherPlan plan =
        planKeyMatcher(planHotkeyTriggers(parseHotkeyCombination("ctrl + @")), [](const Key& key) {
            if (std::holds_alternative<CharacterKey>(key)) {
                return std::vector<PlatformKeyLocation>{{11, true}, {90, false}};
            }
            return locateOnUsKeyboard(key);
        });
    ASSERT_EQ(plan.triggers.size(), 2u);
    EXPECT_EQ(plan.triggers[0].keys, std::vector<PlatformKey>{90});
    EXPECT_EQ(plan.triggers[0].modifiers[1], 0);
    EXPECT_EQ(plan.triggers[1].keys, std::vector<PlatformKey>{11});
    EXPECT_EQ(plan.triggers[1].modifiers[1], 1);
    EXPECT_EQ(plan.modifierKeys[0], (std::vector<PlatformKey>{37, 105}));
}

// A German layout's @ is AltGr + Q: the hotkey is Ctrl with AltGr + Q, never plain Ctrl + Q
// (every program's own shortcut), and AltGr counts only where the character needs it.
TEST(KeyMatcher, ACharacterOnTheThirdLevelFiresOnlyWithAltGr) {
    const auto locateOnGermanKeyboard = [](const Key& key) {
        if (key == Key{CharacterKey{U'@'}}) {
            return std::vector<PlatformKeyLocation>{{24, false, true}};
        }
        if (key == Key{CharacterKey{U'q'}}) {
            return std::vector<PlatformKeyLocation>{{24}};
        }
        return locateOnUsKeyboard(key);
    };
    const auto matcherOnGermanKeyboard = [&](const std::string& hotkey) {
        return KeyMatcher(planKeyMatcher(planHotkeyTriggers(parseHotkeyCombination(hotkey)),
                                         locateOnGermanKeyboard, {92}));
    };
    KeyMatcher at = matcherOnGermanKeyboard("ctrl + @");
    EXPECT_EQ(decide(at, "+ctrl +q -q"), "P P P");
    EXPECT_EQ(decide(at, "+altgr +q -q -altgr"), "P F S P");
    KeyMatcher q = matcherOnGermanKeyboard("ctrl + q");
    EXPECT_EQ(decide(q, "+ctrl +altgr +q -q -altgr"), "P P P P P");
    EXPECT_EQ(decide(q, "+q -q -ctrl"), "F S P");
}

TEST(KeyMatcherPlan, AKeyFoundNowhereGivesNoTrigger) {
    const KeyMatcherPlan plan = planKeyMatcher(
        planHotkeyTriggers(parseHotkeyCombination("ctrl + alt + x")), locateOnUsKeyboard);
    EXPECT_TRUE(plan.triggers.empty());
    KeyMatcher matcher(plan);
    EXPECT_EQ(decide(matcher, "+ctrl +alt +a"), "P P P");
}

}  // namespace
}  // namespace zelvar::listener
