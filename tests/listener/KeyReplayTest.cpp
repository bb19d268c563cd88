// What the focused window is given after the listener held the keyboard: the user's keys in the
// order they were typed, ß where the hotkey fired, and only key events the system takes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "KeyReplay.h"

namespace zelvar::listener {
namespace {

const std::map<std::string, PlatformKey> kKeys = {
    {"ctrl", 37}, {"alt", 64}, {"shift", 50}, {"w", 25}, {"b", 56},
    {"l", 46},    {"i", 31},   {"c", 54},     {"h", 43}, {"N", 255}};

std::string nameOf(PlatformKey key) {
    for (const auto& [name, code] : kKeys) {
        if (code == key) {
            return name;
        }
    }
    return std::to_string(key);
}

std::set<PlatformKey> keys(const std::string& names) {
    std::istringstream in(names);
    std::set<PlatformKey> set;
    for (std::string name; in >> name;) {
        set.insert(kKeys.at(name));
    }
    return set;
}

// "ß +w -w": the hotkey fired, then a tap of w.
std::vector<LoggedKey> log(const std::string& entries) {
    std::istringstream in(entries);
    std::vector<LoggedKey> logged;
    for (std::string entry; in >> entry;) {
        if (entry == "ß") {
            logged.push_back({0, false, true});
        } else {
            logged.push_back({kKeys.at(entry.substr(1)), entry[0] == '+'});
        }
    }
    return logged;
}

std::string steps(const std::vector<ReplayStep>& planned) {
    std::string text;
    for (const ReplayStep& step : planned) {
        text += text.empty() ? "" : " ";
        text += step.kind == ReplayStep::Kind::TypeText ? "ß"
                : step.kind == ReplayStep::Kind::Press  ? "+" + nameOf(step.key)
                                                        : "-" + nameOf(step.key);
    }
    return text;
}

struct ReplayCase {
    std::string name;
    std::string windowDown;
    std::string serverDown;
    std::string log;
    std::string steps;
    std::string injectorDown = "";
};

void PrintTo(const ReplayCase& replay, std::ostream* out) {
    *out << replay.name;
}

class Replays : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(Replays, GiveTheWindowWhatWasTypedInOrder) {
    KeyReplay replay;
    replay.windowDown = keys(GetParam().windowDown);
    replay.serverDown = keys(GetParam().serverDown);
    replay.injectorDown = keys(GetParam().injectorDown);
    replay.log = log(GetParam().log);
    replay.modifierKeys = keys("ctrl alt shift");
    replay.menuKeys = keys("alt");
    replay.neutralKey = kKeys.at("N");
    EXPECT_EQ(steps(planKeyReplay(replay)), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Replays,
    ::testing::Values(
        // Modifiers held: up for the text, down again after it; Alt never alone.
        ReplayCase{"HeldModifiers", "ctrl alt", "ctrl alt", "ß",
                   "-ctrl +N -N -alt ß +ctrl +alt +N -N"},
        ReplayCase{"NoModifiers", "", "", "ß", "ß"},
        // Typed after the hotkey while the listener decided: after the ß, with the modifiers the
        // keyboard held then.
        ReplayCase{"KeyAfterTheHotkey", "ctrl alt", "ctrl alt", "ß +b -b",
                   "-ctrl +N -N -alt ß +ctrl +alt +b -b"},
        // Modifiers let go meanwhile: the window still has them down, so they go down and up for
        // it before the text, and up again in their place after it.
        ReplayCase{"ModifiersLetGoMeanwhile", "ctrl alt", "", "ß -alt -ctrl +w -w",
                   "+ctrl -ctrl +alt +N -N -alt ß +w -w"},
        // Let go after another key: they go down again for it.
        ReplayCase{"ModifiersLetGoAfterAKey", "ctrl alt", "", "ß +b -b -alt -ctrl",
                   "+ctrl -ctrl +alt +N -N -alt ß +ctrl +alt +b -b -alt -ctrl"},
        // A key still held by the keyboard: let go first, so that its press is taken.
        ReplayCase{"KeyStillHeld", "", "w", "ß +w", "ß -w +w"},
        // Pressed before the hotkey and let go after it, while the keyboard was ours: a press to
        // carry its release would type it a second time.
        ReplayCase{"KeyRolledOverIntoTheHotkey", "w", "", "ß -w", "ß"},
        ReplayCase{"TwoHotkeysInARow", "ctrl", "ctrl", "ß ß", "-ctrl ß +ctrl -ctrl ß +ctrl"},
        // Nothing fired (the press was given back): the keys alone, as typed.
        ReplayCase{"KeysAlone", "ctrl", "ctrl", "+b +w -b -w", "+b +w -b -w"},
        ReplayCase{"AltTappedAlone", "", "", "+alt -alt", "+alt +N -N -alt"},
        // The window has Control down, the keyboard no longer: a key given back still comes
        // with Control, as it was typed.
        ReplayCase{"KeyWithTheModifiersOfItsMoment", "ctrl", "", "+b -b -ctrl",
                   "+ctrl +b -b -ctrl"},
        // Shift went down for the key after the ß, not before it.
        ReplayCase{"ModifierPressedAfterTheHotkey", "", "shift", "ß +shift +w -w -shift",
                   "-shift ß +shift +w -w -shift"},
        // Control was pressed again by us and then let go by the user: our device still holds
        // it, so it is let go there before it can go down and up for the window.
        ReplayCase{"ModifierOurDeviceHolds", "ctrl", "", "-ctrl", "-ctrl +ctrl -ctrl", "ctrl"}),
    [](const auto& info) { return info.param.name; });

TEST(KeyReplay, PressesAgainOnlyWhatTheKeyboardStillHolds) {
    KeyReplay replay;
    replay.windowDown = keys("ctrl alt");
    replay.serverDown = keys("ctrl alt");
    replay.log = log("ß");
    replay.modifierKeys = keys("ctrl alt shift");
    replay.menuKeys = keys("alt");
    replay.neutralKey = kKeys.at("N");
    replay.heldAfterText = keys("ctrl");
    EXPECT_EQ(steps(planKeyReplay(replay)), "-ctrl +N -N -alt ß +ctrl");
    // One the log lets go after another key goes down again, for that key and its release.
    replay.log = log("ß +b -b -alt");
    EXPECT_EQ(steps(planKeyReplay(replay)), "-ctrl +N -N -alt ß +ctrl +alt +b -b -alt");
}

TEST(PlayableLength, StopsAtAKeyStillHeld) {
    const std::set<PlatformKey> modifiers = keys("ctrl alt shift");
    EXPECT_EQ(playableLength(log("ß +w -w"), modifiers), 3u);
    EXPECT_EQ(playableLength(log("ß +w"), modifiers), 1u);
    // Keys rolled over each other go together, once the last of them is up.
    EXPECT_EQ(playableLength(log("ß +b +w -b"), modifiers), 1u);
    EXPECT_EQ(playableLength(log("ß +l +i -l +c -i"), modifiers), 1u);
    EXPECT_EQ(playableLength(log("ß +l +i -l +c -i -c +h"), modifiers), 7u);
    // Modifiers go on while held: their release is no second character.
    EXPECT_EQ(playableLength(log("ß +shift +w -w"), modifiers), 4u);
    EXPECT_EQ(playableLength(log("-b ß"), modifiers), 2u);
}

}  // namespace
}  // namespace zelvar::listener
