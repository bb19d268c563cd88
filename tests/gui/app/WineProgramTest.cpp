// The Windows programs as a Windows user meets them: zelvarhotkey.exe under Wine on the virtual
// display with a window manager, XTest as the hands, quorvel.exe started by its button, and a small
// Win32 window of the tests that records what it is typed.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "ChildProgram.h"
#include "ClientWindow.h"
#include "Eventually.h"
#include "InputFocus.h"
#include "OpenDisplay.h"
#include "ShortcutFile.h"
#include "StateFolder.h"
#include "TextLines.h"
#include "WindowManager.h"
#include "WindowTitled.h"
#include "WinePaths.h"
#include "XTestHands.h"

using namespace std::chrono_literals;
using zelvar::testing::ChildProgram;
using zelvar::testing::ClientWindow;
using zelvar::testing::eventually;
using zelvar::testing::StateFolder;
using zelvar::testing::WindowManager;
using zelvar::testing::XTestHands;

namespace {

using zelvar::testing::countLines;
using zelvar::testing::entryWhateverCase;
using zelvar::testing::lowered;
using zelvar::testing::readShortcut;
using zelvar::testing::Shortcut;
using zelvar::testing::wineUserFolder;

const std::filesystem::path kWine = "/usr/bin/wine";
const std::string kTitle = "Zelvar(\xC3\x9F) Hotkey Program";

// Places in the window: the recorder field, the start/stop button's face beside its symbol, and
// a point of the page that the tutorial dims.
constexpr int kFieldX = 240;
constexpr int kFieldY = 84;
constexpr int kButtonX = 400 - 16 - 28;
constexpr int kButtonY = 200 - 16 - 28;
constexpr int kFaceX = kButtonX - 16;
constexpr unsigned long kPlayColour = 0x4CAF50;
constexpr unsigned long kStopColour = 0xF44336;
constexpr unsigned long kPage = 0x222222;
constexpr unsigned long kDimmedPage = 0x0E0E0E;
constexpr unsigned long kNotice = 0x323232;

// Wine starts, draws and runs programs more slowly than the system does.
constexpr auto kUnderWine = 30s;

bool near(unsigned long seen, unsigned long expected) {
    for (const int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((seen >> shift) & 0xFF) -
                     static_cast<int>((expected >> shift) & 0xFF)) > 2) {
            return false;
        }
    }
    return true;
}

class WineProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { windowManager_ = std::make_unique<WindowManager>(); }
    static void TearDownTestSuite() { windowManager_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(windowManager_->ready()) << "Openbox did not start";
        display_ = zelvar::testing::openTestDisplay();
        ASSERT_NE(display_, nullptr);
        // The programs side by side in one folder, with the state folder beside them.
        std::filesystem::copy_file(ZELVAR_WINDOWS_GUI, folder_.root() / "zelvarhotkey.exe");
        std::filesystem::copy_file(ZELVAR_WINDOWS_LISTENER, folder_.root() / "quorvel.exe");
        hands_.movePointer(5, 5);
    }

    void TearDown() override {
        program_.reset();
        receiver_.reset();
        // A listener the test left running ends with the system's own command.
        if (const auto pid = folder_.read("PID.txt"); pid && !pid->empty()) {
            ChildProgram stop(kWine, {"taskkill", "/F", "/PID", *pid}, folder_.root());
            stop.waitForExit(30s);
        }
        XCloseDisplay(display_);
    }

    ClientWindow start() {
        program_ = std::make_unique<ChildProgram>(
            kWine, std::vector<std::string>{(folder_.root() / "zelvarhotkey.exe").string()},
            folder_.root());
        auto window = ClientWindow::waitFor(display_, program_->pid(), kTitle, 60s);
        if (!window) {
            ADD_FAILURE() << "no window; output: " << program_->output() << program_->errors();
            throw std::runtime_error("the program's window did not appear");
        }
        eventually([&] { return window->geometry().width == 400; }, kUnderWine);
        return *window;
    }

    // Where the button's face shows `colour` beside its symbol: the button rises above a notice,
    // by the notice's height. Nothing when it does not show that colour.
    static std::optional<int> buttonAt(const ClientWindow& window, unsigned long colour) {
        for (int y = 60; y < 200; ++y) {
            if (near(window.colourAt(kFaceX, y), colour)) {
                return y + 10;  // inside the round face, below its top edge
            }
        }
        return std::nullopt;
    }

    void click(const ClientWindow& window, int x, int y) {
        const auto at = window.geometry();
        hands_.click(at.x + x, at.y + y);
        std::this_thread::sleep_for(200ms);
        // Away again, so that no hover look changes the colours the test reads.
        hands_.movePointer(5, 5);
        std::this_thread::sleep_for(100ms);
    }

    // The receiving window, started and given the focus.
    void startReceiver() {
        receiver_ = std::make_unique<ChildProgram>(
            kWine, std::vector<std::string>{ZELVAR_WIN32_RECEIVER}, folder_.root());
        ASSERT_TRUE(receiver_->waitForOutput("ready", 1, 60s)) << receiver_->errors();
        Window window = 0;
        ASSERT_TRUE(eventually(
            [&] {
                window = zelvar::testing::findWindowTitled(display_, DefaultRootWindow(display_),
                                                           "receiver");
                return window != 0;
            },
            kUnderWine));
        ASSERT_TRUE(zelvar::testing::giveInputFocus(display_, window, kUnderWine))
            << "the receiver did not take the focus";
    }

    // The count is reached within a generous bound; then a moment shows that no more come.
    bool receives(const std::string& line, int count) const {
        eventually([&] { return countLines(receiver_->output(), line) >= count; }, kUnderWine);
        std::this_thread::sleep_for(300ms);
        return countLines(receiver_->output(), line) == count;
    }

    static inline std::unique_ptr<WindowManager> windowManager_;
    Display* display_ = nullptr;
    StateFolder folder_;
    XTestHands hands_;
    std::unique_ptr<ChildProgram> program_;
    std::unique_ptr<ChildProgram> receiver_;
};

TEST_F(WineProgramTest, OpensFramelessCentredAndTitled) {
    folder_.write("newuser.txt", "false");
    const ClientWindow window = start();
    const auto geometry = window.geometry();
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 200);
    const Screen* screen = DefaultScreenOfDisplay(display_);
    EXPECT_EQ(geometry.x, WidthOfScreen(screen) / 2 - 200);
    EXPECT_EQ(geometry.y, HeightOfScreen(screen) / 2 - 100);
    EXPECT_EQ(window.title(), kTitle);
    EXPECT_TRUE(window.asksForNoDecorations());
    EXPECT_TRUE(eventually([&] { return near(window.colourAt(300, 150), kPage); }, kUnderWine));
}

TEST_F(WineProgramTest, ANewUserIsShownTheTour) {
    const ClientWindow window = start();
    ASSERT_TRUE(
        eventually([&] { return near(window.colourAt(300, 150), kDimmedPage); }, kUnderWine))
        << std::hex << window.colourAt(300, 150);
    for (int step = 0; step < 3; ++step) {
        click(window, 200, 150);
    }
    EXPECT_TRUE(eventually([&] { return near(window.colourAt(300, 150), kPage); }, kUnderWine));
    EXPECT_TRUE(eventually([&] { return folder_.read("newuser.txt") == "false"; }, kUnderWine));
}

// One window per state folder: a second start brings the open window forward and ends.
TEST_F(WineProgramTest, ASecondStartOfTheFolderBringsItsWindowForward) {
    folder_.write("newuser.txt", "false");
    const ClientWindow window = start();
    XIconifyWindow(display_, window.id(), DefaultScreen(display_));
    XSync(display_, False);
    ASSERT_TRUE(eventually([&] { return window.wmState() == std::optional<long>(IconicState); },
                           kUnderWine));
    ChildProgram second(kWine,
                        std::vector<std::string>{(folder_.root() / "zelvarhotkey.exe").string()},
                        folder_.root());
    EXPECT_EQ(second.waitForExit(60s), std::optional<int>(0)) << second.errors();
    EXPECT_EQ(countLines(second.output(),
                         "Zelvar Hotkey is already open for this folder: its "
                         "window comes forward."),
              1)
        << second.output() << second.errors();
    EXPECT_TRUE(eventually([&] { return window.wmState() == std::optional<long>(NormalState); },
                           kUnderWine));
    EXPECT_TRUE(eventually([&] { return window.isActive(); }, kUnderWine));
    EXPECT_TRUE(program_->running());
}

// Record ctrl + alt + s, start the listener with the button, and type: one ß per press. The stop
// press ends the listener, which it has checked through a handle on the process: the hotkey then
// types nothing.
TEST_F(WineProgramTest, RecordStartTypeAndStop) {
    folder_.write("newuser.txt", "false");
    const ClientWindow window = start();
    ASSERT_TRUE(eventually([&] { return near(window.colourAt(kFaceX, kButtonY), kPlayColour); },
                           kUnderWine));

    click(window, kFieldX, kFieldY);
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    ASSERT_TRUE(eventually([&] { return folder_.read("currentHotkey.txt") == "ctrl + alt + s"; },
                           kUnderWine))
        << program_->output();
    // Its notice: start the listener to use the new hotkey.
    EXPECT_TRUE(eventually([&] { return near(window.colourAt(100, 190), kNotice); }, kUnderWine));

    const auto play = buttonAt(window, kPlayColour);
    ASSERT_TRUE(play.has_value());
    click(window, kButtonX, *play);
    ASSERT_TRUE(eventually(
        [&] {
            const auto pid = folder_.read("PID.txt");
            return pid && !pid->empty();
        },
        60s))
        << program_->output();
    EXPECT_TRUE(eventually(
        [&] { return countLines(program_->output(), "$ quorvel \"ctrl + alt + s\"") == 1; },
        kUnderWine))
        << program_->output();
    EXPECT_TRUE(eventually([&] { return buttonAt(window, kStopColour).has_value(); }, kUnderWine));

    startReceiver();
    for (int press = 1; press <= 3; ++press) {
        hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
        EXPECT_TRUE(receives("char 00DF", press)) << receiver_->output();
    }

    // The stop press.
    XRaiseWindow(display_, window.id());
    XSync(display_, False);
    std::this_thread::sleep_for(300ms);
    const auto stop = buttonAt(window, kStopColour);
    ASSERT_TRUE(stop.has_value());
    click(window, kButtonX, *stop);
    const std::string pid = folder_.read("PID.txt").value_or("");
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(eventually(
        [&] {
            const std::string output = program_->output();
            return output.find("$ taskkill /F /PID " + pid + "\r\n") != std::string::npos &&
                   output.find("Error running hotkey listener.") != std::string::npos;
        },
        kUnderWine))
        << program_->output();
    EXPECT_EQ(program_->output().find("No hotkey listener runs"), std::string::npos)
        << program_->output();
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    EXPECT_TRUE(receives("char 00DF", 3)) << receiver_->output();
}

// With a listener running on ctrl + alt + s, recording that very hotkey stores it whole: the
// recorder's hook sees the keys before the listener's and hands them on past it.
TEST_F(WineProgramTest, RecordingTakesARunningListenersHotkey) {
    folder_.write("newuser.txt", "false");
    folder_.write("currentHotkey.txt", "ctrl + alt + q");
    ChildProgram listener(kWine, {(folder_.root() / "quorvel.exe").string(), "ctrl + alt + s"},
                          folder_.root());
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    const ClientWindow window = start();
    click(window, kFieldX, kFieldY);
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    EXPECT_TRUE(eventually([&] { return folder_.read("currentHotkey.txt") == "ctrl + alt + s"; },
                           kUnderWine))
        << folder_.read("currentHotkey.txt").value_or("(none)");
    // Once the recording is over, the listener has its hotkey again.
    startReceiver();
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    EXPECT_TRUE(receives("char 00DF", 1)) << receiver_->output();
}

// The PID file names the listener of another folder (a copy of the program there, with a state
// folder of its own): the stop checks the process's program and leaves it running.
TEST_F(WineProgramTest, TheStopEndsNoListenerOfAnotherFolder) {
    StateFolder elsewhere;
    std::filesystem::copy_file(ZELVAR_WINDOWS_LISTENER, elsewhere.root() / "quorvel.exe");
    ChildProgram other(kWine, {(elsewhere.root() / "quorvel.exe").string(), "ctrl + alt + d"},
                       elsewhere.root());
    ASSERT_TRUE(other.waitForOutput("Listening for hotkey", 1, 60s)) << other.errors();
    const std::string otherPid = elsewhere.read("PID.txt").value_or("");
    ASSERT_FALSE(otherPid.empty());

    folder_.write("newuser.txt", "false");
    folder_.write("currentHotkey.txt", "ctrl + alt + s");
    const ClientWindow window = start();
    ASSERT_TRUE(eventually([&] { return near(window.colourAt(kFaceX, kButtonY), kPlayColour); },
                           kUnderWine));
    const auto play = buttonAt(window, kPlayColour);
    ASSERT_TRUE(play.has_value());
    click(window, kButtonX, *play);
    ASSERT_TRUE(eventually(
        [&] {
            return countLines(program_->output(), "Listening for hotkey \"ctrl + alt + s\"") == 1;
        },
        60s))
        << program_->output();
    const std::string ownPid = folder_.read("PID.txt").value_or("");
    folder_.write("PID.txt", otherPid);
    ASSERT_TRUE(eventually([&] { return buttonAt(window, kStopColour).has_value(); }, kUnderWine));
    const auto stop = buttonAt(window, kStopColour);
    ASSERT_TRUE(stop.has_value());
    click(window, kButtonX, *stop);
    EXPECT_TRUE(eventually(
        [&] {
            return program_->output().find("No hotkey listener runs as process " + otherPid) !=
                   std::string::npos;
        },
        kUnderWine))
        << program_->output();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(other.running()) << program_->output();
    EXPECT_EQ(program_->output().find("$ taskkill"), std::string::npos) << program_->output();
    folder_.write("PID.txt", ownPid);
}

// A Unix path as Wine's drive Z: shows it.
std::string onDriveZ(const std::filesystem::path& path) {
    std::string windows = "Z:" + path.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// The prefix's own user's Startup folder, where the window's shortcut goes. (Wine names it
// "StartUp"; Windows compares names without case, this file system does not.)
std::filesystem::path startupShortcut() {
    const char* prefix = std::getenv("WINEPREFIX");
    const std::filesystem::path programs = wineUserFolder(prefix != nullptr ? prefix : "") /
                                           "AppData" / "Roaming" / "Microsoft" / "Windows" /
                                           "Start Menu" / "Programs";
    return entryWhateverCase(programs, "StartUp") / "Zelvar Hotkey listener.lnk";
}

// The title bar's start-at-login switch, left of the info, minimise and close buttons.
constexpr int kLoginStartX = 400 - 8 - 4 * 40 + 20;
constexpr int kTitleBarY = 28;

// Start at login: the switch writes a shortcut to zelvarhotkey.exe --start-listener, starting in
// the window's folder, into the Startup folder; started as the session starts it, it starts the
// listener with the stored hotkey, which types ß; the switch turned off takes it away.
TEST_F(WineProgramTest, StartAtLoginIsAStartupShortcutThatStartsTheListener) {
    folder_.write("newuser.txt", "false");
    folder_.write("currentHotkey.txt", "ctrl + alt + s");
    const std::filesystem::path shortcut = startupShortcut();
    std::filesystem::remove(shortcut);
    struct RemoveShortcut {
        std::filesystem::path file;
        ~RemoveShortcut() { std::filesystem::remove(file); }
    } removeShortcut{shortcut};
    ClientWindow window = start();
    ASSERT_TRUE(eventually([&] { return near(window.colourAt(kFaceX, kButtonY), kPlayColour); },
                           kUnderWine));
    click(window, kLoginStartX, kTitleBarY);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(shortcut); }, kUnderWine))
        << shortcut << "\n"
        << program_->output();
    const std::optional<Shortcut> written = readShortcut(shortcut);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(lowered(written->target), lowered(onDriveZ(folder_.root() / "zelvarhotkey.exe")));
    EXPECT_EQ(written->arguments, "\"--start-listener\"");
    EXPECT_EQ(lowered(written->workingDirectory), lowered(onDriveZ(folder_.root())));
    program_.reset();

    // The next login: the shortcut started from anywhere starts the listener in its folder.
    ChildProgram login(kWine, {"start", "/unix", shortcut.string()}, "/");
    ASSERT_TRUE(eventually(
        [&] {
            const auto pid = folder_.read("PID.txt");
            return pid && !pid->empty();
        },
        60s));
    startReceiver();
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    EXPECT_TRUE(receives("char 00DF", 1)) << receiver_->output();

    window = start();
    ASSERT_TRUE(eventually([&] { return near(window.colourAt(kFaceX, kButtonY), kStopColour); },
                           kUnderWine));
    click(window, kLoginStartX, kTitleBarY);
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(shortcut); }, kUnderWine))
        << program_->output();
}

}  // namespace
