// The Windows listener, cross-built, under Wine on the test display: a Windows window of the
// tests holds the focus and prints what it receives, and XTest presses the keys.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "ChildProgram.h"
#include "Eventually.h"
#include "InputFocus.h"
#include "OpenDisplay.h"
#include "StateFolder.h"
#include "TextLines.h"
#include "WindowTitled.h"
#include "XTestHands.h"

using namespace std::chrono_literals;
using zelvar::testing::ChildProgram;
using zelvar::testing::eventually;
using zelvar::testing::StateFolder;
using zelvar::testing::XTestHands;

namespace {

using zelvar::testing::countLines;

const std::filesystem::path kWine = "/usr/bin/wine";

class WineListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = zelvar::testing::openTestDisplay();
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        listeners_.clear();
        receiver_.reset();
        XCloseDisplay(display_);
    }

    // The receiving window, started and given the focus.
    void startReceiver() {
        receiver_ = std::make_unique<ChildProgram>(
            kWine, std::vector<std::string>{ZELVAR_WIN32_RECEIVER}, folder_.root());
        ASSERT_TRUE(receiver_->waitForOutput("ready", 1, 60s)) << receiver_->errors();
        Window window = 0;
        for (int attempt = 0; attempt < 100 && window == 0; ++attempt) {
            window = zelvar::testing::findWindowTitled(display_, DefaultRootWindow(display_),
                                                       "receiver");
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(zelvar::testing::giveInputFocus(display_, window, 60s))
            << "the receiver did not take the focus";
    }

    ChildProgram& startListener(const std::vector<std::string>& arguments) {
        listeners_.push_back(std::make_unique<ChildProgram>(
            kWine,
            [&] {
                std::vector<std::string> all{ZELVAR_WINDOWS_LISTENER};
                all.insert(all.end(), arguments.begin(), arguments.end());
                return all;
            }(),
            folder_.root()));
        return *listeners_.back();
    }

    int received(const std::string& line) const { return countLines(receiver_->output(), line); }
    // Waits until the receiver has printed `line` `count` times, then a little more for extras.
    bool receives(const std::string& line, int count) const {
        eventually([&] { return received(line) >= count; }, 30s);
        std::this_thread::sleep_for(300ms);
        return received(line) == count;
    }

    Display* display_ = nullptr;
    StateFolder folder_;
    XTestHands hands_;
    std::unique_ptr<ChildProgram> receiver_;
    std::vector<std::unique_ptr<ChildProgram>> listeners_;
};

TEST_F(WineListenerTest, WrongArgumentsGiveTheUsageAndTouchNothing) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"ctrl", "+", "a"}}) {
        ChildProgram& listener = startListener(arguments);
        ASSERT_EQ(listener.waitForExit(60s), std::optional<int>(1));
        EXPECT_EQ(listener.output().rfind("Usage: ", 0), 0u) << listener.output();
        EXPECT_NE(listener.output().find("<hotkey>"), std::string::npos);
        EXPECT_FALSE(folder_.read("PID.txt").has_value());
        EXPECT_FALSE(folder_.read("currentHotkey.txt").has_value());
    }
}

struct HotkeyCase {
    const char* hotkey;
    std::vector<KeySym> keys;
    const char* completingCharacter;  // what the last key would have typed, had it got through
};

void PrintTo(const HotkeyCase& hotkey, std::ostream* out) {
    *out << '"' << hotkey.hotkey << '"';
}

class WineHotkeys : public WineListenerTest, public ::testing::WithParamInterface<HotkeyCase> {};

TEST_P(WineHotkeys, EachPressTypesOneSharpSAndLeavesNothingHeld) {
    const HotkeyCase& hotkey = GetParam();
    startReceiver();
    ChildProgram& listener = startListener({hotkey.hotkey});
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    const auto pid = folder_.read("PID.txt");
    ASSERT_TRUE(pid.has_value());
    EXPECT_TRUE(!pid->empty() && std::all_of(pid->begin(), pid->end(), ::isdigit)) << *pid;
    EXPECT_EQ(folder_.read("currentHotkey.txt"), std::optional<std::string>(hotkey.hotkey));

    // Held down while ß is typed, as a person's fingers are.
    for (const KeySym key : hotkey.keys) {
        hands_.press(key);
    }
    EXPECT_TRUE(receives("char 00DF", 1)) << receiver_->output();
    for (auto key = hotkey.keys.rbegin(); key != hotkey.keys.rend(); ++key) {
        hands_.release(*key);
    }
    hands_.sync();
    hands_.pressTogether(hotkey.keys);
    EXPECT_TRUE(receives("char 00DF", 2)) << receiver_->output();
    EXPECT_EQ(received(std::string("char ") + hotkey.completingCharacter), 0)
        << receiver_->output();
    EXPECT_EQ(received("menu opened"), 0) << receiver_->output();

    // No modifier is left down: a plain key types its plain character.
    hands_.tap(XK_x);
    EXPECT_TRUE(receives("char 0078", 1)) << receiver_->output() << listener.errors();
    EXPECT_TRUE(listener.running());
}

INSTANTIATE_TEST_SUITE_P(
    Hotkeys, WineHotkeys,
    ::testing::Values(HotkeyCase{"ctrl + alt + s", {XK_Control_L, XK_Alt_L, XK_s}, "0013"},
                      HotkeyCase{"alt + q", {XK_Alt_L, XK_q}, "0071"},
                      HotkeyCase{"shift + f1", {XK_Shift_L, XK_F1}, "none"},
                      HotkeyCase{"ctrl + shift", {XK_Control_L, XK_Shift_L}, "none"},
                      HotkeyCase{"ctrl + a + b", {XK_Control_L, XK_a, XK_b}, "0002"},
                      HotkeyCase{"ctrl + ctrl + a", {XK_Control_L, XK_Control_R, XK_a}, "0001"}));

TEST_F(WineListenerTest, EveryTapWhileTheModifiersStayDownTypesSharpS) {
    startReceiver();
    ChildProgram& listener = startListener({"ctrl + alt + s"});
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    hands_.press(XK_Control_L);
    hands_.press(XK_Alt_L);
    for (int tap = 1; tap <= 3; ++tap) {
        hands_.tap(XK_s);
        EXPECT_TRUE(receives("char 00DF", tap)) << receiver_->output();
    }
    hands_.release(XK_Alt_L);
    hands_.release(XK_Control_L);
    hands_.sync();
    EXPECT_EQ(received("char 0013"), 0) << receiver_->output();
    EXPECT_EQ(received("menu opened"), 0) << receiver_->output();
    hands_.tap(XK_x);
    EXPECT_TRUE(receives("char 0078", 1)) << receiver_->output();
}

struct HeldBackCase {
    const char* name;
    std::vector<KeySym> keys;                  // pressed in order, released in reverse
    std::vector<std::string> expectedInOrder;  // what the window then receives
    std::vector<std::string> absent;
};

void PrintTo(const HeldBackCase& heldBack, std::ostream* out) {
    *out << heldBack.name;
}

class WineTwoKeyHotkey : public WineListenerTest,
                         public ::testing::WithParamInterface<HeldBackCase> {};

TEST_P(WineTwoKeyHotkey, HoldsItsFirstKeyBackUntilTheCombinationIsDecided) {
    const HeldBackCase& heldBack = GetParam();
    startReceiver();
    ChildProgram& listener = startListener({"ctrl + a + b"});
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    for (const KeySym key : heldBack.keys) {
        hands_.press(key);
        hands_.sync();
        std::this_thread::sleep_for(50ms);
    }
    for (auto key = heldBack.keys.rbegin(); key != heldBack.keys.rend(); ++key) {
        hands_.release(*key);
    }
    hands_.sync();
    EXPECT_TRUE(receives(heldBack.expectedInOrder.back(), 1)) << receiver_->output();
    std::size_t at = 0;
    for (const std::string& line : heldBack.expectedInOrder) {
        EXPECT_EQ(received(line), 1) << line << " in " << receiver_->output();
        const std::size_t found = receiver_->output().find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " out of order: " << receiver_->output();
        at = found == std::string::npos ? at : found;
    }
    for (const std::string& line : heldBack.absent) {
        EXPECT_EQ(received(line), 0) << line << " in " << receiver_->output();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, WineTwoKeyHotkey,
    ::testing::Values(
        HeldBackCase{
            "Completed", {XK_Control_L, XK_a, XK_b}, {"char 00DF"}, {"char 0001", "char 0002"}},
        HeldBackCase{"FirstKeyAlone", {XK_Control_L, XK_a}, {"char 0001"}, {"char 00DF"}},
        HeldBackCase{"BrokenByAnotherKey",
                     {XK_Control_L, XK_a, XK_c},
                     {"char 0001", "char 0003"},
                     {"char 00DF"}}),
    [](const auto& info) { return std::string(info.param.name); });

// After sleep, or at an unlock, the hook is put in again (Windows may have removed it), and the
// hotkey goes on typing; what it knew of the keys stays.
class WineSystemChange : public WineListenerTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(WineSystemChange, PutsTheHookInAgainAndTheHotkeyTypesOn) {
    startReceiver();
    ChildProgram& listener = startListener({"ctrl + alt + s"});
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    ASSERT_TRUE(receives("char 00DF", 1)) << receiver_->output();

    // Ctrl held through the change: the hook that follows still knows it is down.
    hands_.press(XK_Control_L);
    hands_.sync();
    ChildProgram change(kWine, {ZELVAR_WIN32_SYSTEM_CHANGE, GetParam()}, folder_.root());
    ASSERT_EQ(change.waitForExit(60s), std::optional<int>(0)) << change.output() << change.errors();
    ASSERT_TRUE(eventually(
        [&] { return listener.errors().find("Keyboard hook put in again: ") != std::string::npos; },
        10s))
        << listener.errors();
    hands_.press(XK_Alt_L);
    hands_.tap(XK_s);
    hands_.release(XK_Alt_L);
    hands_.release(XK_Control_L);
    hands_.sync();
    EXPECT_TRUE(receives("char 00DF", 2)) << receiver_->output();
    EXPECT_EQ(received("char 0013"), 0) << receiver_->output();
    hands_.tap(XK_x);
    EXPECT_TRUE(receives("char 0078", 1)) << receiver_->output();
    EXPECT_TRUE(listener.running()) << listener.errors();
}

INSTANTIATE_TEST_SUITE_P(Changes, WineSystemChange, ::testing::Values("resume", "unlock"));

// After a quiet while the listener tests its hook with a key of its own, which its hook takes:
// the window in front never sees it, and the hook, answering, stays as it is.
TEST_F(WineListenerTest, TheHooksSelfTestNeverReachesTheWindow) {
    startReceiver();
    ChildProgram& listener = startListener({"ctrl + alt + s"});
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    // Newer than the listener's hook, so asked first: it sees the test key go by.
    ChildProgram watch(kWine, {ZELVAR_WIN32_INJECTED_KEYS}, folder_.root());
    ASSERT_TRUE(watch.waitForOutput("ready", 1, 60s)) << watch.errors();
    ASSERT_TRUE(watch.waitForOutput("injected E8 up 5A177E57", 1, 60s)) << watch.output();
    // A key typed after the test's key reaches the window after it, had it got there.
    hands_.tap(XK_x);
    ASSERT_TRUE(receives("char 0078", 1)) << receiver_->output();
    EXPECT_EQ(received("key E8"), 0) << receiver_->output();
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    EXPECT_TRUE(receives("char 00DF", 1)) << receiver_->output();
    EXPECT_EQ(listener.errors().find("put in again"), std::string::npos) << listener.errors();
}

// The modifiers pressed again after each ß carry the scan codes the keyboard gave them (with the
// extended flag for the right-hand ones), as terminals and games read them.
struct ScanCodeCase {
    KeySym control;
    KeySym alt;
    const char* controlScan;  // "scan 11 …" as the receiver prints it
    const char* altScan;
};

void PrintTo(const ScanCodeCase& keys, std::ostream* out) {
    *out << XKeysymToString(keys.control) << " " << XKeysymToString(keys.alt);
}

class WineScanCodes : public WineListenerTest,
                      public ::testing::WithParamInterface<ScanCodeCase> {};

TEST_P(WineScanCodes, TheModifiersPressedAgainCarryTheKeyboardsScanCodes) {
    const ScanCodeCase& keys = GetParam();
    startReceiver();
    ChildProgram& listener = startListener({"ctrl + alt + s"});
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    hands_.press(keys.control);
    hands_.press(keys.alt);
    for (int tap = 1; tap <= 2; ++tap) {
        hands_.tap(XK_s);
        ASSERT_TRUE(receives("char 00DF", tap)) << receiver_->output();
    }
    hands_.release(keys.alt);
    hands_.release(keys.control);
    hands_.tap(XK_x);
    ASSERT_TRUE(receives("char 0078", 1)) << receiver_->output();
    // The user's own press and one after each ß.
    EXPECT_EQ(received(keys.controlScan), 3) << receiver_->output();
    EXPECT_EQ(received(keys.altScan), 3) << receiver_->output();
    std::istringstream lines(receiver_->output());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("scan ", 0) == 0 && line.rfind("scan E8 ", 0) != 0) {
            EXPECT_EQ(line.find(" 000"), std::string::npos) << "no scan code: " << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sides, WineScanCodes,
    ::testing::Values(ScanCodeCase{XK_Control_L, XK_Alt_L, "scan 11 01D", "scan 12 038"},
                      ScanCodeCase{XK_Control_R, XK_Alt_R, "scan 11 11D", "scan 12 138"}));

TEST_F(WineListenerTest, TheNewerListenerTakesOver) {
    startReceiver();
    ChildProgram& older = startListener({"ctrl + alt + s"});
    ASSERT_TRUE(older.waitForOutput("Listening for hotkey", 1, 60s)) << older.errors();
    ChildProgram& newer = startListener({"ctrl + alt + s"});
    ASSERT_TRUE(newer.waitForOutput("Listening for hotkey", 1, 60s)) << newer.errors();
    EXPECT_EQ(older.waitForExit(10s), std::optional<int>(0)) << older.errors();
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    EXPECT_TRUE(receives("char 00DF", 1)) << receiver_->output();
    EXPECT_TRUE(newer.running());
}

TEST_F(WineListenerTest, AHotkeyOfAnotherProgramIsRefused) {
    startReceiver();
    ChildProgram& listener = startListener({"ctrl + alt + h"});
    EXPECT_EQ(listener.waitForExit(60s), std::optional<int>(5)) << listener.output();
    EXPECT_NE(listener.errors().find("in use"), std::string::npos) << listener.errors();
}

// A listener that cannot listen (unknown key, a hotkey another program holds) changes nothing:
// the running one stays named in the PID file and keeps typing.
TEST_F(WineListenerTest, AFailedStartLeavesTheRunningListenerTyping) {
    startReceiver();
    ChildProgram& running = startListener({"ctrl + alt + s"});
    ASSERT_TRUE(running.waitForOutput("Listening for hotkey", 1, 60s)) << running.errors();
    const auto pid = folder_.read("PID.txt");
    const std::vector<std::pair<const char*, int>> failures{{"ctrl + foo", 4},
                                                            {"ctrl + alt + h", 5}};
    int typed = 0;
    for (const auto& [hotkey, status] : failures) {
        ChildProgram& failing = startListener({hotkey});
        EXPECT_EQ(failing.waitForExit(60s), std::optional<int>(status)) << failing.errors();
        EXPECT_EQ(folder_.read("PID.txt"), pid);
        EXPECT_EQ(folder_.read("currentHotkey.txt"), std::optional<std::string>("ctrl + alt + s"));
        hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
        EXPECT_TRUE(receives("char 00DF", ++typed)) << hotkey << ": " << receiver_->output();
    }
    EXPECT_TRUE(running.running()) << running.errors();
}

// The key orders of fingers at 0 to 5 ms apart, as the hook is given them: each arrives whole,
// in order, with nothing of the hotkey's key, no menu and no modifier left down.
// The Linux listener, with a Windows program under Wine in the focus: Wine reads the X key codes
// through a table of its own.
TEST_F(WineListenerTest, TheLinuxListenerTypesIntoAWindowsProgram) {
    // Started before Wine, or after it: Wine then reads the keyboard's mapping anew.
    for (const bool listenerFirst : {true, false}) {
        SCOPED_TRACE(listenerFirst ? "listener started first" : "Windows program started first");
        StateFolder folder;
        if (!listenerFirst) {
            startReceiver();
        }
        ChildProgram listener(zelvar::testing::listenerProgram(), {"ctrl + alt + a"},
                              folder.root());
        ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 10s)) << listener.errors();
        if (listenerFirst) {
            startReceiver();
        }
        // "straße": nothing went into a menu.
        for (const KeySym key : {XK_s, XK_t, XK_r, XK_a}) {
            hands_.tap(key);
        }
        hands_.press(XK_Control_L);
        hands_.press(XK_Alt_L);
        hands_.tap(XK_a);
        hands_.release(XK_Alt_L);
        hands_.release(XK_Control_L);
        hands_.tap(XK_e);
        EXPECT_TRUE(receives("char 0065", 1)) << receiver_->output();
        std::istringstream lines(receiver_->output());
        std::string characters;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("char ", 0) == 0) {
                characters += line.substr(5, 4) + " ";
            }
        }
        EXPECT_EQ(characters, "0073 0074 0072 0061 00DF 0065 ") << receiver_->output();
        EXPECT_EQ(received("menu opened"), 0) << receiver_->output();
        EXPECT_TRUE(listener.running()) << listener.errors();
    }
}

struct WineRhythm {
    const char* name;
    const char* script;    // "+Control_L -a ...": presses and releases
    const char* expected;  // the letter keys and characters that arrive, as below
};

void PrintTo(const WineRhythm& rhythm, std::ostream* out) {
    *out << rhythm.name;
}

class WineTypingRhythms : public WineListenerTest,
                          public ::testing::WithParamInterface<WineRhythm> {
protected:
    void type(const std::string& script, std::chrono::milliseconds gap) {
        std::istringstream steps(script);
        std::string step;
        while (steps >> step) {
            const KeySym keysym = XStringToKeysym(step.c_str() + 1);
            step[0] == '+' ? hands_.press(keysym) : hands_.release(keysym);
            if (gap.count() > 0) {
                std::this_thread::sleep_for(gap);
            }
        }
        hands_.sync();
    }

    // What the receiver got from `from` on, one word each: a character as its code ("0077"),
    // a letter key's press as "k" and its virtual key ("k57"; with Control and Alt held it types
    // no character).
    std::string charactersSince(std::size_t from) const {
        std::istringstream lines(receiver_->output().substr(from));
        std::string line;
        std::string words;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            std::string word;
            if (line.rfind("char ", 0) == 0) {
                word = line.substr(5);
            } else if (line.rfind("key ", 0) == 0 && line.size() == 6 && line.substr(4) >= "41" &&
                       line.substr(4) <= "5A") {
                word = "k" + line.substr(4);
            }
            if (!word.empty()) {
                words += (words.empty() ? "" : " ") + word;
            }
        }
        return words;
    }
};

TEST_P(WineTypingRhythms, NothingIsLostReorderedLeakedOrLeftDown) {
    startReceiver();
    ChildProgram& listener = startListener({"ctrl + alt + a"});
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    const std::string expected = std::string(GetParam().expected) + " k58 0078";
    for (const auto gap : {0ms, 1ms, 2ms, 5ms}) {
        SCOPED_TRACE(std::to_string(gap.count()) + " ms apart");
        const std::size_t from = receiver_->output().size();
        type(GetParam().script, gap);
        // Then a plain key types its plain character: no modifier is left down.
        std::this_thread::sleep_for(100ms);
        hands_.tap(XK_x);
        eventually([&] { return charactersSince(from).size() >= expected.size(); }, 30s);
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(charactersSince(from), expected) << receiver_->output().substr(from);
    }
    EXPECT_EQ(received("menu opened"), 0) << receiver_->output();
    EXPECT_TRUE(listener.running()) << listener.errors();
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, WineTypingRhythms,
    ::testing::Values(
        WineRhythm{"NextKeyAsTheKeyGoesUp", "+Control_L +Alt_L +a -a +b -b -Alt_L -Control_L",
                   "00DF k42"},
        WineRhythm{"FingersLiftTogether", "+Control_L +Alt_L +a -Alt_L -Control_L -a", "00DF"},
        WineRhythm{"KeyLetGoLast", "+Control_L +Alt_L +a -Control_L -Alt_L -a +w -w",
                   "00DF k57 0077"},
        WineRhythm{"TypedAroundTheHotkey",
                   "+h -h +e -e +Control_L +Alt_L +a -a -Alt_L -Control_L +w -w +o -o",
                   "k48 0068 k45 0065 00DF k57 0077 k4F 006F"},
        WineRhythm{"KeyRightAfterTheModifiersGo", "+Control_L +Alt_L +a -Alt_L -Control_L +w -a -w",
                   "00DF k57 0077"},
        // Fast typists press the next letter before the last one is up.
        WineRhythm{"LettersRolledOverAfterTheHotkey",
                   "+Control_L +Alt_L +a -Alt_L -Control_L +l -a +i -l +c -i +h -c -h",
                   "00DF k4C 006C k49 0069 k43 0063 k48 0068"},
        WineRhythm{"LetterRolledOverIntoTheHotkey",
                   "+e +Control_L +Alt_L +a -e -a -Alt_L -Control_L", "k45 0065 00DF"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
