// The real listener on a real X display: XTest presses the keys, a receiving window holds the
// focus and records what it is given.
// GoogleTest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "Eventually.h"
#include "OpenDisplay.h"
#include "ReceiverWindow.h"
#include "StateFolder.h"
#include "TextLines.h"
#include "XClientWatch.h"
#include "XTestHands.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;
using Press = ReceiverWindow::Press;

constexpr const char* kReady = "Listening for hotkey";

int countKeysym(const std::vector<Press>& presses, KeySym keysym) {
    return static_cast<int>(std::count_if(presses.begin(), presses.end(), [&](const Press& press) {
        return press.keysym == keysym;
    }));
}

std::string describe(const std::vector<Press>& presses) {
    std::string text;
    for (const Press& press : presses) {
        const char* name = XKeysymToString(press.keysym);
        text += std::string(name ? name : "?") + "(state " + std::to_string(press.state) + ") ";
    }
    return text;
}

// Every keysym of every keycode, as a new client sees them.
std::vector<KeySym> keyboardMapping() {
    Display* display = openTestDisplay();
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    const int count = maxKeycode - minKeycode + 1;
    KeySym* keysyms =
        XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode), count, &perKeycode);
    std::vector<KeySym> mapping(keysyms, keysyms + count * perKeycode);
    XFree(keysyms);
    XCloseDisplay(display);
    return mapping;
}

class ListenerDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display";
        hands = std::make_unique<XTestHands>();
        ASSERT_TRUE(hands->setLayout("us"));
        receiver = std::make_unique<ReceiverWindow>();
    }

    void TearDown() override {
        for (auto& listener : listeners) {
            const pid_t pid = listener->pid();
            listener.reset();
            EXPECT_TRUE(waitUntilXClientGone(pid, 5s));
        }
        if (hands) {
            hands->setLayout("us");
        }
    }

    // The listener runs until the test ends, and its grabs are gone before the next test.
    ChildProgram* startListener(const std::string& hotkey) {
        listeners.push_back(
            std::make_unique<ChildProgram>(listenerProgram(), std::vector{hotkey}, folder.root()));
        ChildProgram* listener = listeners.back().get();
        EXPECT_TRUE(listener->waitForOutput(kReady, 1, 5s))
            << "listener not ready; stderr: " << listener->errors();
        return listener;
    }

    // Holds the keys down in order, waits for a ß, then lets go in reverse order. Returns what
    // the receiver got meanwhile, stray presses after the release included.
    std::vector<Press> pressHotkey(const std::vector<KeySym>& keys, int expectedSharpS = 1) {
        receiver->clear();
        for (const KeySym key : keys) {
            hands->press(key);
        }
        hands->sync();
        if (expectedSharpS > 0) {
            receiver->waitForKeysym(XK_ssharp, static_cast<std::size_t>(expectedSharpS), 3s);
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            hands->release(*key);
        }
        hands->sync();
        return receiver->collectFor(150ms);
    }

    // Exactly one ß, typed as plain text, and nothing of the hotkey's last key; the keys held
    // before it reach the focused window as they would without a listener.
    void expectOneSharpS(const std::vector<Press>& presses, const std::vector<KeySym>& keys) {
        EXPECT_EQ(countKeysym(presses, XK_ssharp), 1) << describe(presses);
        const KeyCode trigger = hands->keycodeOf(keys.back());
        for (const Press& press : presses) {
            if (press.keysym == XK_ssharp) {
                EXPECT_EQ(press.state & (ControlMask | Mod1Mask | ShiftMask | LockMask), 0u)
                    << describe(presses);
                continue;
            }
            if (press.keysym == XK_VoidSymbol) {
                continue;  // the keystroke that keeps Alt's release from opening a menu
            }
            EXPECT_NE(press.keycode, trigger)
                << "the hotkey's own key reached the window: " << describe(presses);
            EXPECT_NE(std::find(keys.begin(), keys.end() - 1, press.keysym), keys.end() - 1)
                << "unexpected key: " << describe(presses);
        }
    }

    StateFolder folder;
    std::vector<std::unique_ptr<ChildProgram>> listeners;
    std::unique_ptr<ReceiverWindow> receiver;
    std::unique_ptr<XTestHands> hands;
};

struct HotkeyCase {
    std::string hotkey;
    std::vector<KeySym> keys;  // pressed in this order
    KeySym lockToTurnOn = NoSymbol;
};

void PrintTo(const HotkeyCase& hotkeyCase, std::ostream* out) {
    *out << '"' << hotkeyCase.hotkey << '"';
}

class HotkeyTable : public ListenerDisplayTest, public ::testing::WithParamInterface<HotkeyCase> {};

TEST_P(HotkeyTable, EachPressTypesExactlyOneSharpS) {
    const HotkeyCase& hotkeyCase = GetParam();
    if (hotkeyCase.lockToTurnOn != NoSymbol) {
        hands->tap(hotkeyCase.lockToTurnOn);
    }
    auto* listener = startListener(hotkeyCase.hotkey);
    ASSERT_FALSE(HasFailure());
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press + 1));
        expectOneSharpS(pressHotkey(hotkeyCase.keys), hotkeyCase.keys);
    }
    if (hotkeyCase.lockToTurnOn != NoSymbol) {
        hands->tap(hotkeyCase.lockToTurnOn);
    }
    EXPECT_TRUE(listener->running()) << listener->errors();
}

INSTANTIATE_TEST_SUITE_P(
    Hotkeys, HotkeyTable,
    ::testing::Values(HotkeyCase{"ctrl + alt + a", {XK_Control_L, XK_Alt_L, XK_a}},
                      HotkeyCase{"ctrl + alt + a", {XK_Control_R, XK_Alt_L, XK_a}},
                      HotkeyCase{"shift + f1", {XK_Shift_L, XK_F1}},
                      HotkeyCase{"shift + f1", {XK_Shift_R, XK_F1}},
                      HotkeyCase{"ctrl + f12", {XK_Control_L, XK_F12}},
                      HotkeyCase{"ctrl + numpad 1", {XK_Control_L, XK_KP_End}},
                      HotkeyCase{"ctrl + numpad add", {XK_Control_L, XK_KP_Add}},
                      HotkeyCase{"ctrl +  ", {XK_Control_L, XK_space}},
                      HotkeyCase{"ctrl + ,", {XK_Control_L, XK_comma}},
                      HotkeyCase{"ctrl + +", {XK_Control_L, XK_Shift_L, XK_equal}},
                      HotkeyCase{"alt + arrow up", {XK_Alt_L, XK_Up}},
                      HotkeyCase{"ctrl + page down", {XK_Control_L, XK_Next}},
                      HotkeyCase{"shift + tab", {XK_Shift_L, XK_Tab}},
                      HotkeyCase{"ctrl + 1", {XK_Control_L, XK_1}},
                      HotkeyCase{"ctrl + a + b", {XK_Control_L, XK_a, XK_b}},
                      HotkeyCase{"ctrl + ctrl + a", {XK_Control_L, XK_Control_R, XK_a}},
                      HotkeyCase{"ctrl + shift", {XK_Control_L, XK_Shift_L}},
                      HotkeyCase{"ctrl + shift", {XK_Shift_R, XK_Control_R}},
                      HotkeyCase{"ctrl + alt + a", {XK_Control_L, XK_Alt_L, XK_a}, XK_Caps_Lock},
                      HotkeyCase{"ctrl + numpad 1", {XK_Control_L, XK_KP_End}, XK_Num_Lock},
                      HotkeyCase{
                          "ctrl + alt + a", {XK_Control_L, XK_Alt_L, XK_a}, XK_Scroll_Lock}));

// Through XWayland the listener works in X11 windows only, and says so once where it starts; on
// X11 itself it says nothing of the kind.
TEST_F(ListenerDisplayTest, ThroughXWaylandItSaysOnceWhereTheHotkeyWorks) {
    const std::string limit =
        "quorvel: On Wayland, the hotkey works only while an X11 window has the focus, and "
        "\xC3\x9F goes only into X11 windows.";
    EXPECT_EQ(countLines(startListener("ctrl + alt + b")->errors(), limit), 0);
    listeners.push_back(std::make_unique<ChildProgram>(
        listenerProgram(), std::vector<std::string>{"ctrl + alt + a"}, folder.root(),
        ChildProgram::Environment{{"WAYLAND_DISPLAY", "wayland-test"}}));
    ChildProgram* listener = listeners.back().get();
    ASSERT_TRUE(listener->waitForOutput(kReady, 1, 5s)) << listener->errors();
    const auto presses = pressHotkey({XK_Control_L, XK_Alt_L, XK_a});
    pressHotkey({XK_Control_L, XK_Alt_L, XK_a});
    EXPECT_EQ(countKeysym(presses, XK_ssharp), 1) << describe(presses);
    EXPECT_EQ(countLines(listener->errors(), limit), 1) << listener->errors();
}

TEST_F(ListenerDisplayTest, IncompleteCombinationsStillReachTheFocusedWindow) {
    auto* listener = startListener("ctrl + a + b");
    // Control and A alone are not the hotkey: the window must still get its Ctrl+A.
    receiver->clear();
    hands->pressTogether({XK_Control_L, XK_a});
    const auto presses = receiver->collectFor(200ms);
    EXPECT_EQ(countKeysym(presses, XK_a), 1) << describe(presses);
    EXPECT_EQ(countKeysym(presses, XK_ssharp), 0) << describe(presses);
    EXPECT_TRUE(listener->running()) << listener->errors();
}

TEST_F(ListenerDisplayTest, HeldHotkeyTypesOnceAndSwallowsItsAutoRepeat) {
    auto* listener = startListener("ctrl + alt + a");
    receiver->clear();
    hands->press(XK_Control_L);
    hands->press(XK_Alt_L);
    hands->press(XK_a);
    receiver->waitForKeysym(XK_ssharp, 1, 3s);
    // Repeats of the still-held key, as a keyboard's auto-repeat sends them.
    for (int repeat = 0; repeat < 3; ++repeat) {
        hands->press(XK_a);
    }
    hands->release(XK_a);
    hands->release(XK_Alt_L);
    hands->release(XK_Control_L);
    const auto presses = receiver->collectFor(200ms);
    EXPECT_EQ(countKeysym(presses, XK_ssharp), 1) << describe(presses);
    EXPECT_EQ(countKeysym(presses, XK_a), 0) << describe(presses);
    EXPECT_TRUE(listener->running()) << listener->errors();
}

TEST_F(ListenerDisplayTest, ModifiersAreNotLeftDownAfterTyping) {
    auto* listener = startListener("ctrl + alt + a");
    pressHotkey({XK_Control_L, XK_Alt_L, XK_a});
    receiver->clear();
    hands->pressTogether({XK_x});
    const auto presses = receiver->waitForKeysym(XK_x, 1, 2s);
    ASSERT_EQ(countKeysym(presses, XK_x), 1) << describe(presses);
    EXPECT_EQ(presses.back().state & (ControlMask | Mod1Mask | ShiftMask), 0u);
    EXPECT_TRUE(listener->running()) << listener->errors();
}

// User plus system CPU time of a process, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(content.substr(content.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stol(field);
        }
    }
    return ticks;
}

// The libraries of the mapped files of a process, by their names.
std::string mappedFiles(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    return std::string(std::istreambuf_iterator<char>(maps), {});
}

// The sway and GNOME layers, and the libraries that only they use, stay out of an X11 session.
TEST_F(ListenerDisplayTest, AnX11SessionLoadsNoOtherDesktopsLayer) {
    auto* listener = startListener("ctrl + alt + a");
    const std::string mapped = mappedFiles(listener->pid());
    ASSERT_NE(mapped.find("libX11"), std::string::npos) << mapped;
    for (const char* library :
         {"quorvel-sway.so", "quorvel-gnome.so", "libwayland-client", "libsystemd", "libffi"}) {
        EXPECT_EQ(mapped.find(library), std::string::npos) << library << " is loaded";
    }
}

TEST_F(ListenerDisplayTest, WaitingCostsNoCpu) {
    auto* listener = startListener("ctrl + alt + a");
    const long before = cpuTicks(listener->pid());
    std::this_thread::sleep_for(1500ms);
    EXPECT_LE(cpuTicks(listener->pid()) - before, 1) << "the listener is busy while idle";
    EXPECT_TRUE(listener->running());
}

TEST_F(ListenerDisplayTest, TheNewestOfTwoListenersWithTheSameHotkeyTypes) {
    const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_a};
    auto* older = startListener("ctrl + alt + a");
    auto* newer = startListener("ctrl + alt + a");
    EXPECT_EQ(folder.read("PID.txt"), std::to_string(newer->pid()));

    expectOneSharpS(pressHotkey(keys), keys);
    EXPECT_EQ(older->waitForExit(3s), 0) << older->errors();
    expectOneSharpS(pressHotkey(keys), keys);
    EXPECT_TRUE(newer->running());
}

// The older listener is killed at any moment of a newer one's start: whatever it held is free
// once it has gone, and the newer one listens. (A newer one that tried its grab just before the
// server let go of the older one's keys once found no listener left to ask, and took the keys for
// another program's.) The moments are spread over the start, the same in every run.
TEST_F(ListenerDisplayTest, AnOlderListenerKilledDuringANewerStartLeavesTheNewerOneListening) {
    std::minstd_rand moments(39);
    for (int round = 0; round < 100; ++round) {
        ChildProgram older(listenerProgram(), {"ctrl + alt + a"}, folder.root());
        ASSERT_TRUE(older.waitForOutput(kReady, 1, 10s)) << older.errors();
        ChildProgram newer(listenerProgram(), {"ctrl + alt + a"}, folder.root());
        std::this_thread::sleep_for(std::chrono::microseconds(moments() % 60000));
        ::kill(older.pid(), SIGKILL);
        ASSERT_TRUE(newer.waitForOutput(kReady, 1, 10s))
            << "round " << round << ": " << newer.errors() << " (status "
            << newer.waitForExit(0ms).value_or(-1) << ")";
        EXPECT_EQ(folder.read("PID.txt"), std::to_string(newer.pid()));
    }
    const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_a};
    auto* last = startListener("ctrl + alt + a");
    expectOneSharpS(pressHotkey(keys), keys);
    EXPECT_TRUE(last->running());
}

// The older listener ends (killed here) after the newer one has asked it for its keys and before
// it has answered: the keys are free, and the newer one takes them.
TEST_F(ListenerDisplayTest, AnOlderListenerThatEndsBeforeLendingLeavesTheNewerOneListening) {
    const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_a};
    auto* older = startListener("ctrl + alt + a");
    ::kill(older->pid(), SIGSTOP);
    listeners.push_back(std::make_unique<ChildProgram>(
        listenerProgram(), std::vector<std::string>{"ctrl + alt + a"}, folder.root()));
    ChildProgram* newer = listeners.back().get();
    std::this_thread::sleep_for(300ms);  // its request waits for the stopped listener
    EXPECT_FALSE(newer->waitForOutput(kReady, 1, 1ms));
    ::kill(older->pid(), SIGKILL);
    ASSERT_TRUE(newer->waitForOutput(kReady, 1, 5s)) << newer->errors();
    EXPECT_EQ(folder.read("PID.txt"), std::to_string(newer->pid()));
    expectOneSharpS(pressHotkey(keys), keys);
    EXPECT_TRUE(newer->running()) << newer->errors();
}

// A newer listener borrows the keys, records itself and ends before it takes over (killed right
// after its start): the older one gets the keys back and the files name it again, so that the
// hotkey keeps typing. The borrower here is the test, speaking the listeners' hand-over.
TEST_F(ListenerDisplayTest, KeysBackFromABorrowerThatRecordedItselfLeaveTheOlderListening) {
    const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_a};
    auto* older = startListener("ctrl + alt + a");
    Display* borrower = XOpenDisplay(nullptr);
    ASSERT_NE(borrower, nullptr);
    XSetWindowAttributes attributes{};
    const Window window = XCreateWindow(borrower, DefaultRootWindow(borrower), -1, -1, 1, 1, 0, 0,
                                        InputOnly, CopyFromParent, 0, &attributes);
    const Window lender =
        XGetSelectionOwner(borrower, XInternAtom(borrower, "_ZELVAR_QUORVEL_LISTENER", False));
    ASSERT_NE(lender, static_cast<Window>(None));
    const Atom lent = XInternAtom(borrower, "_ZELVAR_QUORVEL_RELEASED", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = lender;
    request.xclient.message_type = XInternAtom(borrower, "_ZELVAR_QUORVEL_RELEASE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(window);
    constexpr long kBorrowerPid = 3999999;
    request.xclient.data.l[1] = kBorrowerPid;
    XSendEvent(borrower, lender, False, NoEventMask, &request);
    XFlush(borrower);
    const bool wasLent = eventually(
        [&] {
            XEvent answer;
            return XCheckTypedWindowEvent(borrower, window, ClientMessage, &answer) &&
                   answer.xclient.message_type == lent;
        },
        3s);
    ASSERT_TRUE(wasLent);
    folder.write("PID.txt", std::to_string(kBorrowerPid));
    folder.write("currentHotkey.txt", "alt + ctrl + a");
    XCloseDisplay(borrower);

    // The listener writes the PID file first and the hotkey file after it.
    EXPECT_TRUE(eventually(
        [&] {
            return folder.read("PID.txt") == std::to_string(older->pid()) &&
                   folder.read("currentHotkey.txt") == "ctrl + alt + a";
        },
        3s))
        << folder.read("PID.txt").value_or("(none)") << " "
        << folder.read("currentHotkey.txt").value_or("(none)");
    expectOneSharpS(pressHotkey(keys), keys);
    EXPECT_TRUE(older->running()) << older->errors();
}

// The same hotkey from another state folder: the newer listener takes the keys over, and the
// older one, whose own files still name it, ends and says so instead of living on deaf.
TEST_F(ListenerDisplayTest, AListenerTakenOverFromAnotherFolderEnds) {
    auto* older = startListener("ctrl + alt + a");
    StateFolder elsewhere;
    listeners.push_back(std::make_unique<ChildProgram>(
        listenerProgram(), std::vector<std::string>{"ctrl + alt + a"}, elsewhere.root()));
    ChildProgram* newer = listeners.back().get();
    ASSERT_TRUE(newer->waitForOutput(kReady, 1, 5s)) << newer->errors();
    EXPECT_EQ(older->waitForExit(3s), 0) << older->errors();
    EXPECT_NE(older->output().find("taken over by a listener of another state folder"),
              std::string::npos)
        << older->output();
    EXPECT_EQ(folder.read("PID.txt"), std::to_string(older->pid()));
    const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_a};
    expectOneSharpS(pressHotkey(keys), keys);
}

// The newest listener is not always the one holding the keys: one with another hotkey started in
// between, and the first still waits for its next press. A third start with the first's hotkey
// borrows from both and listens; the older ones end.
TEST_F(ListenerDisplayTest, ANewerStartBorrowsFromAnOlderListenerThatIsNotTheNewest) {
    auto* first = startListener("ctrl + alt + s");
    auto* second = startListener("ctrl + alt + d");
    auto* third = startListener("ctrl + alt + s");
    EXPECT_TRUE(third->running()) << third->errors();
    EXPECT_EQ(folder.read("PID.txt"), std::to_string(third->pid()));
    EXPECT_EQ(first->waitForExit(3s), 0) << first->errors();
    EXPECT_EQ(second->waitForExit(3s), 0) << second->errors();
    const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_s};
    expectOneSharpS(pressHotkey(keys), keys);
}

TEST_F(ListenerDisplayTest, AnOlderListenerWithAnotherHotkeyLingersUntilItsOwnPress) {
    auto* older = startListener("ctrl + alt + a");
    auto* newer = startListener("ctrl + alt + b");
    EXPECT_EQ(folder.read("currentHotkey.txt"), "ctrl + alt + b");

    expectOneSharpS(pressHotkey({XK_Control_L, XK_Alt_L, XK_b}), {XK_Control_L, XK_Alt_L, XK_b});
    EXPECT_TRUE(older->running());

    const auto presses = pressHotkey({XK_Control_L, XK_Alt_L, XK_a}, 0);
    EXPECT_EQ(older->waitForExit(3s), 0) << older->errors();
    EXPECT_EQ(countKeysym(presses, XK_ssharp), 0) << describe(presses);
    EXPECT_EQ(countKeysym(presses, XK_a), 0) << describe(presses);
    EXPECT_TRUE(newer->running());
}

TEST_F(ListenerDisplayTest, APidFileWithATrailingLineBreakIsNotOurs) {
    auto* listener = startListener("ctrl + alt + a");
    folder.write("PID.txt", std::to_string(listener->pid()) + "\n");
    const auto presses = pressHotkey({XK_Control_L, XK_Alt_L, XK_a}, 0);
    EXPECT_EQ(listener->waitForExit(3s), 0) << listener->errors();
    EXPECT_EQ(countKeysym(presses, XK_ssharp), 0) << describe(presses);
}

TEST_F(ListenerDisplayTest, ADeletedPidFileEndsTheListenerWithAFailure) {
    auto* listener = startListener("ctrl + alt + a");
    std::filesystem::remove(folder.file("PID.txt"));
    const auto presses = pressHotkey({XK_Control_L, XK_Alt_L, XK_a}, 0);
    const auto status = listener->waitForExit(3s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 2);
    EXPECT_NE(listener->errors().find("assets/PID.txt"), std::string::npos) << listener->errors();
    EXPECT_EQ(countKeysym(presses, XK_ssharp), 0) << describe(presses);
}

TEST_F(ListenerDisplayTest, AHotkeyHeldByAnotherClientIsReported) {
    Display* other = openTestDisplay();
    ASSERT_NE(other, nullptr);
    const KeyCode a = XKeysymToKeycode(other, XK_a);
    XGrabKey(other, a, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);

    ChildProgram listener(listenerProgram(), {"ctrl + alt + a"}, folder.root());
    const auto status = listener.waitForExit(5s);
    XCloseDisplay(other);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 5);
    const std::string report = listener.errors();
    EXPECT_NE(report.find("\"ctrl + alt + a\""), std::string::npos) << report;
    EXPECT_NE(report.find("already in use by another program"), std::string::npos) << report;
    EXPECT_EQ(lineCount(report), 1) << report;
}

// A listener that cannot listen changes nothing: the running one keeps typing ß, and the next
// good start takes over as usual.
struct FailureBesideListener {
    const char* label;
    std::string hotkey;
    ChildProgram::Environment environment;
    int status;
    bool anotherProgramHoldsIt = false;  // ctrl + alt + b, grabbed by another client
    bool hotkeyFileInTheWay = false;     // the hotkey file cannot be replaced
};

void PrintTo(const FailureBesideListener& failure, std::ostream* out) {
    *out << failure.label;
}

class FailedStartBesideListener : public ListenerDisplayTest,
                                  public ::testing::WithParamInterface<FailureBesideListener> {};

TEST_P(FailedStartBesideListener, LeavesTheRunningListenerAndTheStateFilesAsTheyWere) {
    const FailureBesideListener& failure = GetParam();
    const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_s};
    auto* running = startListener("ctrl + alt + s");
    const std::string runningPid = std::to_string(running->pid());

    Display* other = openTestDisplay();
    ASSERT_NE(other, nullptr);
    if (failure.anotherProgramHoldsIt) {
        XGrabKey(other, XKeysymToKeycode(other, XK_b), ControlMask | Mod1Mask,
                 DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
        XSync(other, False);
    }
    std::string hotkeyFileBefore = "ctrl + alt + s";
    if (failure.hotkeyFileInTheWay) {
        std::filesystem::remove(folder.file("currentHotkey.txt"));
        std::filesystem::create_directories(folder.file("currentHotkey.txt") / "in the way");
    }
    {
        ChildProgram failing(listenerProgram(), {failure.hotkey}, folder.root(),
                             failure.environment);
        EXPECT_EQ(failing.waitForExit(5s), failure.status) << failing.errors();
        EXPECT_EQ(lineCount(failing.errors()), 1) << failing.errors();
        EXPECT_EQ(failing.output(), "");
    }
    XCloseDisplay(other);
    EXPECT_EQ(folder.read("PID.txt"), runningPid);
    if (failure.hotkeyFileInTheWay) {
        std::filesystem::remove_all(folder.file("currentHotkey.txt"));
    } else {
        EXPECT_EQ(folder.read("currentHotkey.txt"), hotkeyFileBefore);
    }

    for (int press = 0; press < 2; ++press) {
        expectOneSharpS(pressHotkey(keys), keys);
    }
    EXPECT_TRUE(running->running()) << running->errors();

    auto* next = startListener("ctrl + alt + s");
    EXPECT_EQ(running->waitForExit(3s), 0) << running->errors();
    EXPECT_EQ(folder.read("PID.txt"), std::to_string(next->pid()));
    expectOneSharpS(pressHotkey(keys), keys);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedStartBesideListener,
    ::testing::Values(
        FailureBesideListener{"unknown_key", "ctrl + foo", {}, 4},
        FailureBesideListener{"key_not_on_the_layout", "ctrl + \xC3\xB6", {}, 4},
        // The running listener has given ß a key of its own to type with: no key of the layout.
        FailureBesideListener{"key_only_a_listener_types_with", "ctrl + alt + \xC3\x9F", {}, 4},
        FailureBesideListener{"no_display", "ctrl + alt + s", {{"DISPLAY", ":9876"}}, 3},
        FailureBesideListener{"in_use_by_another_program", "ctrl + alt + b", {}, 5, true},
        // Same hotkey: the keys are lent to it, and come back when it cannot record itself.
        FailureBesideListener{"state_file_in_the_way", "ctrl + alt + s", {}, 2, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Listeners started at the same instant settle to one, the one the PID file names, and it
// listens. Each round's survivor is the next round's older listener, which must end too.
class SimultaneousStarts : public ListenerDisplayTest {
protected:
    void startTogetherAndSettle(int rounds, int together) {
        const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_s};
        std::unique_ptr<ChildProgram> survivor;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<ChildProgram>> started;
            for (int i = 0; i < together; ++i) {
                started.push_back(std::make_unique<ChildProgram>(
                    listenerProgram(), std::vector<std::string>{"ctrl + alt + s"}, folder.root()));
            }
            // Each takes over in turn, so each gets as far as listening.
            for (const auto& listener : started) {
                ASSERT_TRUE(listener->waitForOutput(kReady, 1, 10s))
                    << "round " << round << ": " << listener->errors();
            }
            if (survivor) {
                started.push_back(std::move(survivor));
            }
            const std::optional<std::string> named = folder.read("PID.txt");
            for (auto& listener : started) {
                if (named == std::to_string(listener->pid())) {
                    survivor = std::move(listener);
                } else {
                    EXPECT_EQ(listener->waitForExit(5s), 0)
                        << "round " << round << ": " << listener->errors();
                }
            }
            ASSERT_NE(survivor, nullptr) << "round " << round << ": PID.txt names none of them";
            ASSERT_TRUE(survivor->running()) << survivor->errors();
            const auto presses = pressHotkey(keys);
            ASSERT_EQ(countKeysym(presses, XK_ssharp), 1)
                << "round " << round << ": " << describe(presses);
            expectOneSharpS(presses, keys);
        }
        listeners.push_back(std::move(survivor));
    }
};

TEST_F(SimultaneousStarts, APairSettlesToOneListeningListener) {
    startTogetherAndSettle(100, 2);
}

TEST_F(SimultaneousStarts, ABurstOfTenSettlesToOneListeningListener) {
    startTogetherAndSettle(3, 10);
}

struct FailureCase {
    std::string hotkey;
    ChildProgram::Environment environment;
    int status;
    std::string report;
};

void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << '"' << failure.hotkey << '"';
}

class StartFailureTable : public ListenerDisplayTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartFailureTable, EndsWithItsOwnStatusAndAOneLineReport) {
    const FailureCase& failure = GetParam();
    ChildProgram listener(listenerProgram(), {failure.hotkey}, folder.root(), failure.environment);
    const auto status = listener.waitForExit(5s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, failure.status);
    const std::string report = listener.errors();
    EXPECT_NE(report.find(failure.report), std::string::npos) << report;
    EXPECT_EQ(lineCount(report), 1) << report;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailureTable,
    ::testing::Values(FailureCase{"ctrl + alt + a", {{"DISPLAY", ":9876"}}, 3, "display"},
                      FailureCase{"ctrl + hyper", {}, 4, "unknown key name \"hyper\""},
                      FailureCase{"", {}, 4, "empty"},
                      FailureCase{"ctrl + \xC3\xB6", {}, 4, "no key types"},
                      // The key that the listener gives ß for typing is no key of the layout.
                      FailureCase{"ctrl + alt + \xC3\x9F", {}, 4, "no key types"},
                      FailureCase{"ctrl +\nalt + q", {}, 4, "\"ctrl +\\nalt + q\""},
                      FailureCase{std::string(10240, 'q'), {}, 4, "(10240 bytes)"}));

struct LayoutCase {
    std::string layout;
    bool layoutHasSharpS;
};

void PrintTo(const LayoutCase& layout, std::ostream* out) {
    *out << layout.layout;
}

class KeyboardLayouts : public ListenerDisplayTest,
                        public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(KeyboardLayouts, SharpSArrivesWhetherOrNotTheLayoutHasIt) {
    ASSERT_TRUE(hands->setLayout(GetParam().layout));
    {
        Display* probe = openTestDisplay();
        EXPECT_EQ(XKeysymToKeycode(probe, XK_ssharp) != 0, GetParam().layoutHasSharpS);
        XCloseDisplay(probe);
    }
    auto* listener = startListener("ctrl + alt + a");
    const std::vector<KeySym> mappingBefore = keyboardMapping();
    for (int press = 0; press < 2; ++press) {
        expectOneSharpS(pressHotkey({XK_Control_L, XK_Alt_L, XK_a}),
                        {XK_Control_L, XK_Alt_L, XK_a});
    }
    EXPECT_EQ(keyboardMapping(), mappingBefore) << "a press changed the keyboard mapping";
    EXPECT_TRUE(listener->running()) << listener->errors();
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardLayouts,
                         ::testing::Values(LayoutCase{"us", false}, LayoutCase{"de", true}),
                         [](const auto& info) { return info.param.layout; });

// A hundred mapping changes in a second (a keyboard plugged and unplugged, a layout tool gone
// wild): the listener follows them all and then types one ß per press.
TEST_F(ListenerDisplayTest, AHundredKeyboardMappingChangesInASecondLeaveItWorking) {
    const std::vector<KeySym> keys{XK_Control_L, XK_Alt_L, XK_s};
    auto* listener = startListener("ctrl + alt + s");
    Display* changer = openTestDisplay();
    ASSERT_NE(changer, nullptr);
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(changer, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* original =
        XGetKeyboardMapping(changer, static_cast<KeyCode>(maxKeycode), 1, &perKeycode);
    std::vector<KeySym> restore(original, original + perKeycode);
    XFree(original);
    for (int change = 0; change < 100; ++change) {
        std::vector<KeySym> mapping(static_cast<std::size_t>(perKeycode), NoSymbol);
        mapping[0] = change % 2 == 0 ? XK_F35 : XK_F34;
        XChangeKeyboardMapping(changer, maxKeycode, perKeycode, mapping.data(), 1);
        XSync(changer, False);
        std::this_thread::sleep_for(10ms);
    }
    XChangeKeyboardMapping(changer, maxKeycode, perKeycode, restore.data(), 1);
    XCloseDisplay(changer);
    std::this_thread::sleep_for(300ms);

    for (int press = 0; press < 3; ++press) {
        expectOneSharpS(pressHotkey(keys), keys);
    }
    EXPECT_TRUE(listener->running()) << listener->errors();
}

// The display goes away (the X server ends): the listener ends with its status and one line.
TEST(ListenerDisplayLost, EndsWithItsStatusAndAReport) {
    StateFolder folder;
    ChildProgram server("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp"}, folder.root());
    std::string number;
    for (int attempt = 0; attempt < 100 && number.empty(); ++attempt) {
        std::this_thread::sleep_for(50ms);
        const std::string printed = server.output();
        if (printed.find('\n') != std::string::npos) {
            number = printed.substr(0, printed.find('\n'));
        }
    }
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << server.errors();
    ChildProgram listener(listenerProgram(), {"ctrl + alt + s"}, folder.root(),
                          {{"DISPLAY", ":" + number}});
    ASSERT_TRUE(listener.waitForOutput(kReady, 1, 5s)) << listener.errors();
    ::kill(server.pid(), SIGTERM);
    EXPECT_EQ(listener.waitForExit(5s), 7);
    EXPECT_EQ(listener.errors(), "quorvel: lost the connection to the X display\n");
}

TEST_F(ListenerDisplayTest, ALayoutChangeArmsTheHotkeyAgain) {
    auto* listener = startListener("ctrl + alt + y");
    expectOneSharpS(pressHotkey({XK_Control_L, XK_Alt_L, XK_y}), {XK_Control_L, XK_Alt_L, XK_y});

    // The German layout swaps Y and Z: the hotkey must follow the key that now types y.
    ASSERT_TRUE(hands->setLayout("de"));
    ASSERT_TRUE(listener->waitForOutput("again", 1, 5s)) << listener->output();
    expectOneSharpS(pressHotkey({XK_Control_L, XK_Alt_L, XK_y}), {XK_Control_L, XK_Alt_L, XK_y});
    EXPECT_TRUE(listener->running()) << listener->errors();
}

}  // namespace
}  // namespace zelvar::testing
