// The real listener under a user's keyboard: an X server of the tests' own whose keys come from
// its own keyboard device, with the server's auto-repeat, while the listener types through XTest.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ChildProgram.h"
#include "DisplayKeys.h"
#include "Eventually.h"
#include "ReceiverWindow.h"
#include "StateFolder.h"
#include "TestKeyboardServer.h"
#include "TypistModel.h"
#include "XClientWatch.h"
#include "XTestHands.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;
using Press = ReceiverWindow::Press;

constexpr unsigned kHeldModifiers = ControlMask | Mod1Mask | ShiftMask | Mod4Mask;

// How long a listener given the cores last may take to type what it owes: a bound that only a
// listener that never types reaches.
constexpr auto kLateListener = 10s;

int countKeysym(const std::vector<Press>& presses, KeySym keysym) {
    return static_cast<int>(std::count_if(presses.begin(), presses.end(), [&](const Press& press) {
        return press.keysym == keysym && !press.released;
    }));
}

std::string describe(const std::vector<Press>& events) {
    std::string text;
    for (const Press& event : events) {
        const char* name = XKeysymToString(event.keysym);
        text += std::string(event.released ? "-" : "+") + (name ? name : "?") + "(" +
                std::to_string(event.state) + ") ";
    }
    return text;
}

// The listener for `hotkey`; given the cores last (nice) when the run asks for a busy machine.
std::unique_ptr<ChildProgram> launchListener(const std::string& hotkey,
                                             const std::filesystem::path& folder,
                                             ChildProgram::Environment environment = {}) {
    if (const char* niceness = std::getenv("ZELVAR_TEST_LISTENER_NICENESS")) {
        return std::make_unique<ChildProgram>(
            "/usr/bin/nice",
            std::vector<std::string>{"-n", niceness, listenerProgram().string(), hotkey}, folder,
            std::move(environment));
    }
    return std::make_unique<ChildProgram>(listenerProgram(), std::vector{hotkey}, folder,
                                          std::move(environment));
}

class ListenerKeyboardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new TestKeyboardServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->setLayout("us"));
        // Keys named as on a US keyboard (the test display's), whatever the server's layout.
        hands = std::make_unique<XTestHands>(server->name(), XTestHands::Keyboard::Display,
                                             std::getenv("DISPLAY"));
        receiver = std::make_unique<ReceiverWindow>(server->name());
    }

    void TearDown() override {
        // Ended as the window stops it: politely, so that it lets go of what it holds. (A
        // SIGKILL leaves a key it pressed for a held one down for XTest, and the next test
        // would meet it.)
        for (auto& listener : listeners) {
            const pid_t pid = listener->pid();
            if (listener->running()) {
                ::kill(pid, SIGTERM);
                ::kill(pid, SIGCONT);  // should a test have held it up
                EXPECT_TRUE(listener->waitForExit(5s).has_value());
            }
            listener.reset();
            EXPECT_TRUE(waitUntilXClientGone(pid, 5s, server->name()));
        }
        // However it ended, XTest's keyboard (other programs type through it) holds nothing.
        EXPECT_TRUE(noXTestKeyDownWithin(1s)) << heldByXTest();
        receiver.reset();
        server->setLayout("us");
    }

    ChildProgram* startListener(const std::string& hotkey) {
        listeners.push_back(launchListener(hotkey, folder.root(), {{"DISPLAY", server->name()}}));
        ChildProgram* listener = listeners.back().get();
        EXPECT_TRUE(listener->waitForOutput("Listening for hotkey", 1, 5s))
            << "listener not ready; stderr: " << listener->errors();
        receiver->focus();
        return listener;
    }

    void press(KeySym key) { hands->press(key); }
    void release(KeySym key) { hands->release(key); }
    void tap(KeySym key) {
        hands->press(key);
        std::this_thread::sleep_for(20ms);
        hands->release(key);
    }

    std::vector<Press> waitForSharpS(std::size_t count) {
        hands->sync();
        return receiver->waitForKeysym(XK_ssharp, count, 3s);
    }

    bool noModifierDownWithin(std::chrono::milliseconds timeout) {
        return eventually([&] { return !server->anyModifierDown(); }, timeout, 5ms);
    }

    // Programs that type through XTest (xdotool, VNC servers) share its keyboard: a key the
    // listener left down there breaks their shortcuts.
    std::string heldByXTest() {
        std::string keys = "held by XTest:";
        for (const KeyCode keycode : server->keysHeldByXTest()) {
            keys += " " + std::to_string(keycode);
        }
        return keys + "; ";
    }

    bool noXTestKeyDownWithin(std::chrono::milliseconds timeout) {
        return eventually([&] { return server->keysHeldByXTest().empty(); }, timeout, 5ms);
    }

    // Everything the receiver got, once nothing more has arrived for a moment.
    const std::vector<Press>& settle() {
        hands->sync();
        receiver->collectFor(200ms);
        return receiver->keyEvents();
    }

    // Every ß arrives as plain text; the hotkey's own key never arrives.
    void expectCleanSharpS(const std::vector<Press>& events, int count, KeySym hotkeyKey) {
        EXPECT_EQ(countKeysym(events, XK_ssharp), count) << describe(events);
        EXPECT_EQ(countKeysym(events, hotkeyKey), 0) << describe(events);
        for (const Press& event : events) {
            if (event.keysym == XK_ssharp) {
                EXPECT_EQ(event.state & (kHeldModifiers | LockMask), 0u) << describe(events);
            }
        }
    }

    static TestKeyboardServer* server;
    StateFolder folder;
    std::vector<std::unique_ptr<ChildProgram>> listeners;
    std::unique_ptr<XTestHands> hands;
    std::unique_ptr<ReceiverWindow> receiver;
};

TestKeyboardServer* ListenerKeyboardTest::server = nullptr;

class HeldHotkey : public ListenerKeyboardTest,
                   public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(HeldHotkey, TypesOneSharpSAndNothingOfItsKeyHoweverLongItIsHeld) {
    startListener("ctrl + alt + a");
    press(XK_Control_L);
    press(XK_Alt_L);
    press(XK_a);
    waitForSharpS(1);
    std::this_thread::sleep_for(GetParam());
    release(XK_a);
    release(XK_Alt_L);
    release(XK_Control_L);
    expectCleanSharpS(settle(), 1, XK_a);

    receiver->clear();
    press(XK_Control_L);
    press(XK_Alt_L);
    tap(XK_a);
    waitForSharpS(1);
    release(XK_Alt_L);
    release(XK_Control_L);
    expectCleanSharpS(settle(), 1, XK_a);
}

INSTANTIATE_TEST_SUITE_P(Durations, HeldHotkey, ::testing::Values(200ms, 1500ms, 3000ms),
                         [](const auto& info) {
                             return std::to_string(info.param.count()) + "ms";
                         });

TEST_F(ListenerKeyboardTest, EveryTapWhileTheModifiersStayDownTypesSharpS) {
    startListener("ctrl + alt + a");
    press(XK_Control_L);
    press(XK_Alt_L);
    for (int tapCount = 1; tapCount <= 3; ++tapCount) {
        tap(XK_a);
        waitForSharpS(static_cast<std::size_t>(tapCount));
    }
    release(XK_Alt_L);
    release(XK_Control_L);
    expectCleanSharpS(settle(), 3, XK_a);
    EXPECT_TRUE(noModifierDownWithin(500ms));

    receiver->clear();
    tap(XK_x);
    const auto presses = receiver->waitForKeysym(XK_x, 1, 2s);
    ASSERT_EQ(countKeysym(presses, XK_x), 1) << describe(presses);
    EXPECT_EQ(presses.back().state & kHeldModifiers, 0u) << describe(presses);
}

TEST_F(ListenerKeyboardTest, ModifiersLetGoAtAnyMomentAreNeverLeftDown) {
    startListener("ctrl + alt + a");
    constexpr int kPresses = 200;
    for (int round = 0; round < kPresses; ++round) {
        SCOPED_TRACE("press " + std::to_string(round + 1));
        press(XK_Control_L);
        press(XK_Alt_L);
        press(XK_a);
        switch (round % 4) {
            case 0:  // before the ß: with the key still down
                release(XK_Alt_L);
                release(XK_Control_L);
                release(XK_a);
                break;
            case 1:  // while it is typed: right after the key
                release(XK_a);
                release(XK_Control_L);
                release(XK_Alt_L);
                break;
            case 2:  // after it, the key first
                waitForSharpS(static_cast<std::size_t>(round + 1));
                release(XK_a);
                release(XK_Alt_L);
                release(XK_Control_L);
                break;
            default:  // after it, one modifier before the key, one after
                waitForSharpS(static_cast<std::size_t>(round + 1));
                std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
                release(XK_Control_L);
                release(XK_a);
                release(XK_Alt_L);
                break;
        }
        waitForSharpS(static_cast<std::size_t>(round + 1));
        // The listener may still be pressing a modifier again and letting it go: a stuck one
        // stays down for good.
        ASSERT_TRUE(noModifierDownWithin(500ms)) << describe(receiver->keyEvents());
        ASSERT_TRUE(noXTestKeyDownWithin(500ms)) << server->keysHeldByXTest().size();
    }
    expectCleanSharpS(settle(), kPresses, XK_a);
}

TEST_F(ListenerKeyboardTest, KeysPressedAgainGoUpWithTheUsersOwnAndBeforeTheListenerEnds) {
    auto* listener = startListener("ctrl + alt + a");
    press(XK_Control_L);
    press(XK_Alt_L);
    tap(XK_a);
    waitForSharpS(1);
    std::this_thread::sleep_for(50ms);
    release(XK_Alt_L);
    release(XK_Control_L);
    EXPECT_TRUE(noXTestKeyDownWithin(1s)) << server->keysHeldByXTest().size() << " keys down";
    EXPECT_TRUE(listener->running()) << listener->errors();

    // Handed over while the user still holds the modifiers: the older one lets go of its keys.
    press(XK_Control_L);
    press(XK_Alt_L);
    tap(XK_a);
    waitForSharpS(2);
    std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(server->keysHeldByXTest().empty()) << "typing pressed nothing again";
    startListener("ctrl + alt + a");
    tap(XK_a);
    waitForSharpS(3);
    ASSERT_TRUE(listener->waitForExit(5s).has_value());
    release(XK_Alt_L);
    release(XK_Control_L);
    EXPECT_TRUE(noXTestKeyDownWithin(1s)) << server->keysHeldByXTest().size() << " keys down";
}

// "ctrl + ctrl + s" wants both Control keys: with one, Ctrl+S is the window's, as typed.
// Ended by a signal while the user holds the modifiers after a ß: those XTest pressed again for
// the user go up first, since every program that types through XTest would get them.
TEST_F(ListenerKeyboardTest, EndedBySignalWhileTheModifiersAreHeldItLeavesNoKeyDown) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        auto* listener = startListener("ctrl + alt + a");
        press(XK_Control_L);
        press(XK_Alt_L);
        tap(XK_a);
        waitForSharpS(1);
        ASSERT_TRUE(eventually([&] { return !server->keysHeldByXTest().empty(); }, 1s))
            << "typing pressed nothing again";
        kill(listener->pid(), signal);
        EXPECT_EQ(listener->waitForExit(5s), -signal) << listener->errors();
        EXPECT_TRUE(noXTestKeyDownWithin(1s)) << heldByXTest();
        release(XK_Alt_L);
        release(XK_Control_L);
        receiver->clear();
    }
}

// Ctrl+Z in the listener's terminal: a stopped listener would freeze every keyboard at the next
// press of its hotkey.
TEST_F(ListenerKeyboardTest, AStopFromItsTerminalDoesNotStopIt) {
    auto* listener = startListener("ctrl + alt + a");
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        kill(listener->pid(), signal);
    }
    press(XK_Control_L);
    press(XK_Alt_L);
    tap(XK_a);
    release(XK_Alt_L);
    release(XK_Control_L);
    tap(XK_b);
    const auto& events = settle();
    EXPECT_EQ(countKeysym(events, XK_ssharp), 1) << describe(events);
    EXPECT_EQ(countKeysym(events, XK_b), 1) << describe(events);
    EXPECT_TRUE(listener->running()) << listener->errors();
}

TEST_F(ListenerKeyboardTest, APartOfTheHotkeyReachesTheWindowAsTyped) {
    startListener("ctrl + ctrl + s");
    for (int round = 0; round < 3; ++round) {
        press(XK_Control_L);
        tap(XK_s);
        release(XK_Control_L);
    }
    const auto& events = settle();
    std::vector<Press> presses;
    std::copy_if(events.begin(), events.end(), std::back_inserter(presses),
                 [](const Press& event) { return event.keysym == XK_s && !event.released; });
    ASSERT_EQ(presses.size(), 3u) << describe(events);
    for (const Press& event : presses) {
        EXPECT_NE(event.state & ControlMask, 0u) << describe(events);
    }
    EXPECT_EQ(countKeysym(events, XK_ssharp), 0) << describe(events);

    receiver->clear();
    press(XK_Control_L);
    press(XK_Control_R);
    tap(XK_s);
    waitForSharpS(1);
    release(XK_Control_R);
    release(XK_Control_L);
    expectCleanSharpS(settle(), 1, XK_s);
}

TEST_F(ListenerKeyboardTest, AltsReleaseAlwaysFollowsAnotherKey) {
    startListener("alt + q");
    for (int round = 0; round < 2; ++round) {
        press(XK_Alt_L);
        tap(XK_q);
        waitForSharpS(static_cast<std::size_t>(round + 1));
        std::this_thread::sleep_for(30ms);
        release(XK_Alt_L);
    }
    const auto& events = settle();
    expectCleanSharpS(events, 2, XK_q);
    // Programs open their menu bar when Alt goes down and up with no key between.
    bool altDown = false;
    bool keyBetween = false;
    int altReleases = 0;
    for (const Press& event : events) {
        if (event.keysym == XK_Alt_L) {
            if (!event.released) {
                altDown = true;
                keyBetween = false;
            } else if (altDown) {
                EXPECT_TRUE(keyBetween) << "a lone Alt tap: " << describe(events);
                altDown = false;
                ++altReleases;
            }
        } else if (!event.released && altDown) {
            keyBetween = true;
        }
    }
    EXPECT_GE(altReleases, 2) << describe(events);
}

TEST_F(ListenerKeyboardTest, KeysPressedWhileTheHotkeyIsHeldReachTheWindow) {
    startListener("ctrl + alt + s");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        receiver->clear();
        press(XK_Control_L);
        press(XK_Alt_L);
        press(XK_s);
        waitForSharpS(1);
        press(XK_d);  // before letting go of s
        release(XK_s);
        release(XK_d);
        press(XK_f);  // right after the release
        release(XK_f);
        release(XK_Alt_L);
        release(XK_Control_L);
        const auto& events = settle();
        expectCleanSharpS(events, 1, XK_s);
        EXPECT_EQ(countKeysym(events, XK_d), 1) << describe(events);
        EXPECT_EQ(countKeysym(events, XK_f), 1) << describe(events);
    }
}

TEST_F(ListenerKeyboardTest, ATwoKeyHotkeyKeepsItsFirstKeyFromTheWindow) {
    startListener("ctrl + a + b");
    press(XK_Control_L);
    press(XK_a);
    std::this_thread::sleep_for(50ms);
    press(XK_b);
    waitForSharpS(1);
    release(XK_b);
    release(XK_a);
    release(XK_Control_L);
    const auto& events = settle();
    expectCleanSharpS(events, 1, XK_a);
    EXPECT_EQ(countKeysym(events, XK_b), 0) << describe(events);
}

struct BrokenCombination {
    std::string name;
    std::vector<KeySym> pressed;   // in order, then released in reverse
    std::vector<KeySym> expected;  // the presses that arrive, in order, besides Control
};

void PrintTo(const BrokenCombination& combination, std::ostream* out) {
    *out << combination.name;
}

class BrokenTwoKeyHotkey : public ListenerKeyboardTest,
                           public ::testing::WithParamInterface<BrokenCombination> {};

TEST_P(BrokenTwoKeyHotkey, DeliversTheHeldBackKeyOnceWithItsModifiers) {
    startListener("ctrl + a + b");
    for (const KeySym key : GetParam().pressed) {
        press(key);
        std::this_thread::sleep_for(30ms);
    }
    for (auto key = GetParam().pressed.rbegin(); key != GetParam().pressed.rend(); ++key) {
        release(*key);
    }
    const auto& events = settle();
    std::vector<KeySym> arrived;
    for (const Press& event : events) {
        if (!event.released && event.keysym != XK_Control_L) {
            arrived.push_back(event.keysym);
            EXPECT_NE(event.state & ControlMask, 0u) << describe(events);
        }
    }
    EXPECT_EQ(arrived, GetParam().expected) << describe(events);
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, BrokenTwoKeyHotkey,
    ::testing::Values(BrokenCombination{"AAlone", {XK_Control_L, XK_a}, {XK_a}},
                      BrokenCombination{"AThenC", {XK_Control_L, XK_a, XK_c}, {XK_a, XK_c}}),
    [](const auto& info) { return info.param.name; });

struct LayoutCase {
    std::string name;
    std::string layout;
    unsigned group;
    std::string hotkey;
    KeySym key;  // the key pressed, named by what it types on a US keyboard
};

void PrintTo(const LayoutCase& layout, std::ostream* out) {
    *out << layout.layout << " \"" << layout.hotkey << '"';
}

class KeyboardLayouts : public ListenerKeyboardTest,
                        public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(KeyboardLayouts, TheHotkeyFindsItsLetterWhateverSymbolTheLayoutUses) {
    ASSERT_TRUE(server->setLayout(GetParam().layout));
    server->lockGroup(GetParam().group);
    auto* listener = startListener(GetParam().hotkey);
    for (int round = 1; round <= 2; ++round) {
        press(XK_Control_L);
        press(XK_Alt_L);
        tap(GetParam().key);
        waitForSharpS(static_cast<std::size_t>(round));
        release(XK_Alt_L);
        release(XK_Control_L);
    }
    EXPECT_EQ(countKeysym(settle(), XK_ssharp), 2) << describe(receiver->keyEvents());
    EXPECT_TRUE(listener->running()) << listener->errors();
    server->lockGroup(0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyboardLayouts,
    ::testing::Values(LayoutCase{"Russian", "ru", 0, "ctrl + alt + \xD1\x84", XK_a},
                      LayoutCase{"Greek", "gr", 0, "ctrl + alt + \xCE\xBB", XK_l},
                      LayoutCase{"RussianGroupActive", "us,ru", 1, "ctrl + alt + a", XK_a}),
    [](const auto& info) { return info.param.name; });

// A character is the key's that types it in the active group, at the level its modifiers choose:
// the key pressed for the hotkey fires, the key that types the character elsewhere (another
// group, another level) is the window's. Keys are named by what they type on a US keyboard;
// AltGr by the US keyboard's own third-level key.
struct GroupLevelCase {
    std::string name;
    std::string layout;
    unsigned group;  // locked once the listener is listening
    std::string hotkey;
    std::vector<KeySym> fires;   // held in this order, the last one tapped
    KeySym hotkeyKeysym;         // what that key types there: it never arrives
    std::vector<KeySym> passes;  // the same, for the combination that is the window's
    KeySym arrives;              // what the window gets of it
};

void PrintTo(const GroupLevelCase& level, std::ostream* out) {
    *out << level.layout << " group " << level.group << " \"" << level.hotkey << '"';
}

class GroupsAndLevels : public ListenerKeyboardTest,
                        public ::testing::WithParamInterface<GroupLevelCase> {
protected:
    void pressCombination(const std::vector<KeySym>& keys) {
        for (std::size_t index = 0; index + 1 < keys.size(); ++index) {
            press(keys[index]);
        }
        tap(keys.back());
        for (std::size_t index = keys.size() - 1; index-- > 0;) {
            release(keys[index]);
        }
    }
};

TEST_P(GroupsAndLevels, TheKeyThatTypesTheCharacterNowIsTheHotkey) {
    const GroupLevelCase& param = GetParam();
    ASSERT_TRUE(server->setLayout(param.layout));
    auto* listener = startListener(param.hotkey);
    // The listener follows a switch of layout as it is told of it; a person's next key comes
    // later than that.
    server->lockGroup(param.group);
    std::this_thread::sleep_for(200ms);
    pressCombination(param.fires);
    const std::vector<Press> fired = settle();
    expectCleanSharpS(fired, 1, param.hotkeyKeysym);
    receiver->clear();
    pressCombination(param.passes);
    const std::vector<Press>& passed = settle();
    EXPECT_EQ(countKeysym(passed, XK_ssharp), 0) << describe(passed);
    EXPECT_EQ(countKeysym(passed, param.arrives), 1) << describe(passed);
    EXPECT_TRUE(listener->running()) << listener->errors();
    server->lockGroup(0);
}

INSTANTIATE_TEST_SUITE_P(Keyboards, GroupsAndLevels,
                         ::testing::Values(GroupLevelCase{"GermanGroupActive",
                                                          "us,de",
                                                          1,
                                                          "ctrl + alt + z",
                                                          {XK_Control_L, XK_Alt_L, XK_y},
                                                          XK_z,
                                                          {XK_Control_L, XK_Alt_L, XK_z},
                                                          XK_y},
                                           GroupLevelCase{"FrenchGroupActive",
                                                          "us,fr",
                                                          1,
                                                          "ctrl + alt + a",
                                                          {XK_Control_L, XK_Alt_L, XK_q},
                                                          XK_a,
                                                          {XK_Control_L, XK_Alt_L, XK_a},
                                                          XK_q},
                                           GroupLevelCase{"USGroupActive",
                                                          "us,de",
                                                          0,
                                                          "ctrl + alt + z",
                                                          {XK_Control_L, XK_Alt_L, XK_z},
                                                          XK_z,
                                                          {XK_Control_L, XK_Alt_L, XK_y},
                                                          XK_y},
                                           GroupLevelCase{"AltGrCharacter",
                                                          "de",
                                                          0,
                                                          "ctrl + @",
                                                          {XK_Control_L, XK_ISO_Level3_Shift, XK_q},
                                                          XK_at,
                                                          {XK_Control_L, XK_q},
                                                          XK_q},
                                           GroupLevelCase{
                                               "AltGrCharacterWithAlt",
                                               "de",
                                               0,
                                               "ctrl + alt + \xE2\x82\xAC",
                                               {XK_Control_L, XK_Alt_L, XK_ISO_Level3_Shift, XK_e},
                                               XK_EuroSign,
                                               {XK_Control_L, XK_Alt_L, XK_e},
                                               XK_e},
                                           GroupLevelCase{"PlainLetterNotWithAltGr",
                                                          "de",
                                                          0,
                                                          "ctrl + q",
                                                          {XK_Control_L, XK_q},
                                                          XK_q,
                                                          {XK_Control_L, XK_ISO_Level3_Shift, XK_q},
                                                          XK_at}),
                         [](const auto& info) { return info.param.name; });

// The characters of the presses that arrived, as text; modifiers and keys without symbols
// type none.
std::string textOf(const std::vector<Press>& events) {
    std::string text;
    for (const Press& event : events) {
        if (event.released) {
            continue;
        }
        if (event.keysym == XK_ssharp) {
            text += "\xC3\x9F";
        } else if (event.keysym >= XK_space && event.keysym <= XK_asciitilde) {
            text += static_cast<char>(event.keysym);
        }
    }
    return text;
}

// A window tracks its keys by their events: what it saw go down it must see go up, or it
// takes the key for held. (It may see a key go up that it never saw go down: the ß needs a
// modifier pressed meanwhile up, and the window gets that modifier's press after the ß.)
std::string keysLeftDown(const std::vector<Press>& events) {
    std::set<unsigned> down;
    for (const Press& event : events) {
        if (event.released) {
            down.erase(event.keycode);
        } else {
            down.insert(event.keycode);
        }
    }
    std::string left;
    for (const unsigned keycode : down) {
        left += " " + std::to_string(keycode);
    }
    return left;
}

// Programs open their menu bar when Alt goes down and up with no key between.
bool loneAltTap(const std::vector<Press>& events) {
    bool altDown = false;
    bool keyBetween = false;
    for (const Press& event : events) {
        if (event.keysym == XK_Alt_L) {
            if (!event.released) {
                altDown = true;
                keyBetween = false;
            } else if (altDown && !keyBetween) {
                return true;
            } else {
                altDown = false;
            }
        } else if (!event.released && altDown) {
            keyBetween = true;
        }
    }
    return false;
}

// The last character of an expected text, as a keysym (Latin-1's are their code points), and
// how often it comes there.
std::pair<KeySym, std::size_t> lastCharacterOf(const std::string& text) {
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    const std::string last = text.substr(start > 0 ? start - 1 : 0);
    KeySym keysym = static_cast<unsigned char>(last[0]);
    if (last.size() == 2) {
        keysym = ((keysym & 0x1F) << 6) | (static_cast<unsigned char>(last[1]) & 0x3F);
    }
    std::size_t times = 0;
    for (std::size_t at = text.find(last); at != std::string::npos; at = text.find(last, at + 1)) {
        ++times;
    }
    return {keysym, times};
}

// Real keyboards report keys that change together in one report: two key events 0 to 3 ms apart
// are ordinary typing. Each case is typed at several gaps between its events, and once with the
// listener held up (stopped, as on a busy machine) while the keys are typed.
struct RhythmCase {
    std::string name;
    std::string hotkey;
    std::string script;    // "+Control_L -a ...": presses and releases; "stop" and "cont"
    std::string expected;  // the characters that arrive, in order
    std::vector<KeySym> neverArrive;  // not even their releases
};

void PrintTo(const RhythmCase& rhythm, std::ostream* out) {
    *out << rhythm.name;
}

class TypingRhythms
    : public ListenerKeyboardTest,
      public ::testing::WithParamInterface<std::tuple<RhythmCase, std::chrono::milliseconds>> {
protected:
    void type(const std::string& script, std::chrono::milliseconds gap, pid_t listener) {
        std::istringstream steps(script);
        std::string step;
        while (steps >> step) {
            if (step == "stop" || step == "cont") {
                hands->sync();
                kill(listener, step == "stop" ? SIGSTOP : SIGCONT);
                if (step == "stop") {
                    std::this_thread::sleep_for(10ms);
                } else {
                    continue;
                }
            } else {
                const KeySym keysym = XStringToKeysym(step.c_str() + 1);
                step[0] == '+' ? press(keysym) : release(keysym);
            }
            if (gap.count() > 0) {
                std::this_thread::sleep_for(gap);
            }
        }
    }
};

TEST_P(TypingRhythms, NothingIsLostReorderedLeakedOrLeftDown) {
    const auto& [rhythm, gap] = GetParam();
    auto* listener = startListener(rhythm.hotkey);
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        receiver->clear();
        type(rhythm.script, gap, listener->pid());
        kill(listener->pid(), SIGCONT);
        // The listener may run late (a busy machine): its last character is waited for first.
        const auto [lastCharacter, times] = lastCharacterOf(rhythm.expected);
        receiver->waitForKeysym(lastCharacter, times, kLateListener);
        settle();
        // A late listener's last releases (the modifiers it let go around the ß) may come after
        // its last character: they are waited for too.
        const auto late = std::chrono::steady_clock::now() + kLateListener;
        while (!keysLeftDown(receiver->keyEvents()).empty() &&
               std::chrono::steady_clock::now() < late) {
            receiver->collectFor(50ms);
        }
        const auto& events = receiver->keyEvents();
        EXPECT_EQ(textOf(events), rhythm.expected) << describe(events) << listener->errors();
        for (const KeySym keysym : rhythm.neverArrive) {
            EXPECT_TRUE(std::none_of(events.begin(), events.end(),
                                     [&](const Press& event) { return event.keysym == keysym; }))
                << XKeysymToString(keysym) << " arrived: " << describe(events);
        }
        EXPECT_FALSE(loneAltTap(events)) << describe(events);
        EXPECT_EQ(keysLeftDown(events), "") << describe(events);
        ASSERT_TRUE(noModifierDownWithin(kLateListener)) << describe(events);
        ASSERT_TRUE(noXTestKeyDownWithin(kLateListener))
            << heldByXTest() << describe(events) << listener->errors();
    }
    EXPECT_TRUE(listener->running()) << listener->errors();
}

const RhythmCase kRhythms[] = {
    {"NextKeyAsTheKeyGoesUp",
     "ctrl + alt + a",
     "+Control_L +Alt_L +a -a +b -b -Alt_L -Control_L",
     "\xC3\x9F"
     "b",
     {XK_a}},
    {"FingersLiftTogether",
     "ctrl + alt + a",
     "+Control_L +Alt_L +a -Alt_L -Control_L -a",
     "\xC3\x9F",
     {XK_a}},
    {"KeyLetGoLast",
     "ctrl + alt + a",
     "+Control_L +Alt_L +a -Control_L -Alt_L -a +w -w",
     "\xC3\x9F"
     "w",
     {XK_a}},
    {"TypedAroundTheHotkey",
     "ctrl + alt + a",
     "+h -h +e -e +Control_L +Alt_L +a -a -Alt_L -Control_L +w -w +o -o",
     "he\xC3\x9F"
     "wo",
     {XK_a}},
    {"KeyRightAfterTheModifiersGo",
     "ctrl + alt + a",
     "+Control_L +Alt_L +a -Alt_L -Control_L +w -a -w",
     "\xC3\x9F"
     "w",
     {XK_a}},
    {"ListenerHeldUp",
     "ctrl + alt + a",
     "stop +h -h +Control_L +Alt_L +a -a -Alt_L -Control_L +w -w cont",
     "h\xC3\x9F"
     "w",
     {XK_a}},
    {"KeysHeldWhileTheListenerIsHeldUp",
     "ctrl + alt + a",
     "stop +Control_L +Alt_L +a -a -Alt_L -Control_L +Shift_L +w cont -w -Shift_L",
     "\xC3\x9F"
     "W",
     {XK_a}},
    // Fast typists press the next letter before the last one is up, and so on through a word.
    {"LettersRolledOverAfterTheHotkey",
     "ctrl + alt + s",
     "+Control_L +Alt_L +s -Alt_L -Control_L +l -s +i -l +c -i +h -c -h",
     "\xC3\x9F"
     "lich",
     {XK_s}},
    {"LettersRolledOverWhileTheListenerIsHeldUp",
     "ctrl + alt + s",
     "stop +Control_L +Alt_L +s -Alt_L -Control_L +l -s +i -l +c -i +h cont -c -h",
     "\xC3\x9F"
     "lich",
     {XK_s}},
    {"TwoKeysListenerHeldUp",
     "ctrl + a + b",
     "stop +Control_L +a +b -b -a -Control_L +w -w cont",
     "\xC3\x9F"
     "w",
     {XK_a, XK_b}},
};

INSTANTIATE_TEST_SUITE_P(Sweep, TypingRhythms,
                         ::testing::Combine(::testing::ValuesIn(kRhythms),
                                            ::testing::Values(0ms, 1ms, 2ms, 5ms)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" +
                                    std::to_string(std::get<1>(info.param).count()) + "ms";
                         });

// Real text typed by a typist model: the faster, the more keys rolled over each other, the ß
// through the hotkey among the letters. The strokes go out 0 to 5 ms apart, so that the order is
// the model's and the listener meets its keys as close together as a keyboard sends them.
struct TypistCase {
    std::string layout;
    int wordsPerMinute;
    unsigned seed;
};

void PrintTo(const TypistCase& typist, std::ostream* out) {
    *out << typist.layout << " " << typist.wordsPerMinute << " wpm, seed " << typist.seed;
}

// No y or z: the text is the same on a German keyboard.
constexpr const char* kTypistText =
    "Schlie\xC3\x9Flich sa\xC3\x9F er drau\xC3\x9F"
    "en, wei\xC3\x9F und hei\xC3\x9F. Die Stra\xC3\x9F"
    "e war gro\xC3\x9F, die Gaeste kamen spaet.";

// The text's last character, and how often it comes: the window has it all once they are in.
constexpr std::size_t kTypistFullStops = 2;

void playTypist(XTestHands& hands, const std::vector<TypistStroke>& strokes, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> gap(0, 5);
    for (const TypistStroke& stroke : strokes) {
        const KeySym keysym = XStringToKeysym(stroke.key.c_str());
        stroke.down ? hands.press(keysym) : hands.release(keysym);
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
    }
    hands.sync();
}

std::vector<TypistStroke> typistStrokes(const TypistCase& typist) {
    TypistModel model(typist.wordsPerMinute, typist.seed);
    std::vector<TypistStroke> strokes = model.type(kTypistText, "s");
    if (typist.wordsPerMinute >= 140) {
        EXPECT_GT(model.rolledOverShare(), 0.3);
    }
    return strokes;
}

std::string typistName(const ::testing::TestParamInfo<TypistCase>& info) {
    return info.param.layout + "_" + std::to_string(info.param.wordsPerMinute) + "wpm_seed" +
           std::to_string(info.param.seed);
}

const TypistCase kTypists[] = {{"us", 40, 1}, {"us", 90, 2},  {"us", 140, 3},
                               {"de", 90, 4}, {"de", 140, 5}, {"us", 140, 6}};

class TypedText : public ListenerKeyboardTest, public ::testing::WithParamInterface<TypistCase> {};

TEST_P(TypedText, ArrivesExactlyAsTyped) {
    const TypistCase& typist = GetParam();
    ASSERT_TRUE(server->setLayout(typist.layout));
    auto* listener = startListener("ctrl + alt + s");
    playTypist(*hands, typistStrokes(typist), typist.seed);
    receiver->waitForKeysym(XK_period, kTypistFullStops, 10s);
    const auto& events = settle();
    EXPECT_EQ(textOf(events), kTypistText) << describe(events) << listener->errors();
    EXPECT_FALSE(loneAltTap(events)) << describe(events);
    // (What the window holds is not checked: a letter pressed before the hotkey and let go
    // while the hotkey holds the keyboard loses its release to the grab, rather than arrive
    // twice.)
    EXPECT_TRUE(noXTestKeyDownWithin(kLateListener)) << heldByXTest() << describe(events);
    EXPECT_TRUE(listener->running()) << listener->errors();
}

INSTANTIATE_TEST_SUITE_P(Typists, TypedText, ::testing::ValuesIn(kTypists), typistName);

// The same typists on the outer display's own keyboard device ("Xvfb keyboard"), a keyboard of
// the server's own that is not XTest's, as a person's is.
class TypedOnTheDisplaysKeyboard : public ::testing::TestWithParam<TypistCase> {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display";
        hands = std::make_unique<XTestHands>(nullptr, XTestHands::Keyboard::Display);
        ASSERT_TRUE(hands->setLayout(GetParam().layout));
        receiver = std::make_unique<ReceiverWindow>();
    }
    void TearDown() override {
        if (listener) {
            const pid_t pid = listener->pid();
            listener.reset();
            EXPECT_TRUE(waitUntilXClientGone(pid, 5s));
        }
        hands->setLayout("us");
    }

    StateFolder folder;
    std::unique_ptr<XTestHands> hands;
    std::unique_ptr<ReceiverWindow> receiver;
    std::unique_ptr<ChildProgram> listener;
};

TEST_P(TypedOnTheDisplaysKeyboard, ArrivesExactlyAsTyped) {
    const TypistCase& typist = GetParam();
    listener = launchListener("ctrl + alt + s", folder.root());
    ASSERT_TRUE(listener->waitForOutput("Listening for hotkey", 1, 5s)) << listener->errors();
    receiver->focus();
    playTypist(*hands, typistStrokes(typist), typist.seed);
    receiver->waitForKeysym(XK_period, kTypistFullStops, 10s);
    receiver->collectFor(200ms);
    const auto& events = receiver->keyEvents();
    EXPECT_EQ(textOf(events), kTypistText) << describe(events) << listener->errors();
    EXPECT_FALSE(loneAltTap(events)) << describe(events);
    const std::string display = std::getenv("DISPLAY");
    EXPECT_TRUE(eventually([&] { return keysHeldByXTest(display).empty(); }, kLateListener, 5ms));
    EXPECT_TRUE(eventually([&] { return !anyModifierDown(display); }, kLateListener, 5ms));
    EXPECT_TRUE(listener->running()) << listener->errors();
}

INSTANTIATE_TEST_SUITE_P(Typists, TypedOnTheDisplaysKeyboard, ::testing::ValuesIn(kTypists),
                         typistName);

// After a ß the listener types the user's keys for the window: a busy machine may hold it up
// just after it has pressed one. The user's finger is up long before the listener goes on, and
// the window gets the letter once, not repeated by the server for as long as the listener waits.
TEST_F(ListenerKeyboardTest, ALetterTappedAsTheListenerIsHeldUpArrivesOnce) {
    auto* listener = startListener("ctrl + alt + s");
    const auto repeat = server->autoRepeat();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        receiver->clear();
        press(XK_Control_L);
        press(XK_Alt_L);
        press(XK_s);
        release(XK_s);
        release(XK_Alt_L);
        release(XK_Control_L);
        press(XK_w);
        receiver->waitForKeysym(XK_w, 1, kLateListener);
        kill(listener->pid(), SIGSTOP);
        const std::vector<KeyCode> xtestHeld = server->keysHeldByXTest();
        release(XK_w);
        hands->sync();
        ASSERT_NE(std::find(xtestHeld.begin(), xtestHeld.end(), hands->keycodeOf(XK_w)),
                  xtestHeld.end())
            << "the listener did not type w for the window: " << describe(receiver->keyEvents());
        // Held up past the moment the server would repeat a key, and a few of its repeats.
        std::this_thread::sleep_for(repeat.delay + 5 * repeat.interval);
        kill(listener->pid(), SIGCONT);
        ASSERT_TRUE(noXTestKeyDownWithin(kLateListener)) << heldByXTest();
        const auto& events = settle();
        EXPECT_EQ(textOf(events),
                  "\xC3\x9F"
                  "w")
            << describe(events) << listener->errors();
        EXPECT_EQ(keysLeftDown(events), "") << describe(events);
    }
    EXPECT_TRUE(listener->running()) << listener->errors();

    // Once the keyboards are back, a key held through XTest (xdotool, a remote desktop) repeats
    // as before.
    ASSERT_TRUE(eventually([&] { return keyboardsAttached(server->name()); }, kLateListener, 5ms));
    receiver->clear();
    XTestHands program(server->name(), XTestHands::Keyboard::XTest, std::getenv("DISPLAY"));
    program.press(XK_x);
    const auto presses = receiver->waitForKeysym(XK_x, 3, kLateListener);
    program.release(XK_x);
    program.sync();
    EXPECT_EQ(countKeysym(presses, XK_x), 3) << describe(presses);
}

// A letter held after a ß repeats as the user's keyboard repeats it, through the listener.
TEST_F(ListenerKeyboardTest, ALetterHeldAfterTheSharpSRepeatsAsTheKeyboardRepeatsIt) {
    startListener("ctrl + alt + s");
    const auto repeat = server->autoRepeat();
    press(XK_Control_L);
    press(XK_Alt_L);
    press(XK_s);
    release(XK_s);
    release(XK_Alt_L);
    release(XK_Control_L);
    press(XK_w);
    constexpr int kRepeats = 5;
    const auto presses = receiver->waitForKeysym(XK_w, 1 + kRepeats, kLateListener);
    release(XK_w);
    ASSERT_GE(countKeysym(presses, XK_w), 1 + kRepeats) << describe(presses);
    const auto& events = settle();
    // No faster than the keyboard repeats: each repeat comes once. (The first press goes on as
    // late as the listener runs; the repeats are timed from the first of them.)
    std::vector<Time> times;
    for (const Press& event : events) {
        if (event.keysym == XK_w && !event.released) {
            times.push_back(event.time);
        }
    }
    ASSERT_GE(times.size(), 3u) << describe(events);
    const auto repeating = std::chrono::milliseconds(times.back() - times[1]);
    const auto mostRepeats = 2 + repeating / repeat.interval;
    EXPECT_LE(static_cast<long>(times.size() - 1), static_cast<long>(mostRepeats))
        << describe(events);
    EXPECT_EQ(textOf(events).substr(0, 3), "\xC3\x9Fw") << describe(events);
    EXPECT_EQ(keysLeftDown(events), "") << describe(events);
    EXPECT_TRUE(noXTestKeyDownWithin(kLateListener)) << heldByXTest();
}

bool waitForErrors(ChildProgram& listener, const std::string& text) {
    return eventually([&] { return listener.errors().find(text) != std::string::npos; }, 5s);
}

TEST_F(ListenerKeyboardTest, ALayoutWithoutTheKeyIsReportedAndTheHotkeyComesBackWithIt) {
    auto* listener = startListener("ctrl + alt + q");
    ASSERT_TRUE(server->setLayout("ru"));
    ASSERT_TRUE(waitForErrors(*listener, "no key types \"q\"")) << listener->errors();
    const std::string report = listener->errors();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    receiver->clear();
    press(XK_Control_L);
    press(XK_Alt_L);
    tap(XK_q);
    release(XK_Alt_L);
    release(XK_Control_L);
    EXPECT_EQ(countKeysym(settle(), XK_ssharp), 0) << describe(receiver->keyEvents());

    ASSERT_TRUE(server->setLayout("us"));
    ASSERT_TRUE(listener->waitForOutput("again", 1, 5s)) << listener->output();
    receiver->focus();
    receiver->clear();
    press(XK_Control_L);
    press(XK_Alt_L);
    tap(XK_q);
    waitForSharpS(1);
    release(XK_Alt_L);
    release(XK_Control_L);
    expectCleanSharpS(settle(), 1, XK_q);
    EXPECT_TRUE(listener->running()) << listener->errors();
}

}  // namespace
}  // namespace zelvar::testing
