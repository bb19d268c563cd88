// The GUI program itself, started as a user starts it, on a display with a window manager; the
// test's hands are XTest's pointer and buttons.
#include <gtest/gtest.h>

// Before Xlib, whose macros clash with Qt's names.
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "ChildProgram.h"
#include "ClientWindow.h"
#include "Eventually.h"
#include "OpenDisplay.h"
#include "ProgramWindowPlaces.h"
#include "ReceiverWindow.h"
#include "StateFolder.h"
#include "WindowManager.h"
#include "XClientWatch.h"
#include "XProperties.h"
#include "XTestHands.h"

using namespace std::chrono_literals;
using zelvar::testing::buttonShows;
using zelvar::testing::ChildProgram;
using zelvar::testing::ClientWindow;
using zelvar::testing::eventually;
using zelvar::testing::kButtonX;
using zelvar::testing::kButtonY;
using zelvar::testing::kFaceX;
using zelvar::testing::kPlayColour;
using zelvar::testing::kProgramTitle;
using zelvar::testing::kStopColour;
using zelvar::testing::ReceiverWindow;
using zelvar::testing::StateFolder;
using zelvar::testing::WindowManager;
using zelvar::testing::XTestHands;

namespace {

// Dragged, the window keeps its place against the pointer as it was at the press, the way the
// pointer went before the drag threshold was passed included.
bool near(int actual, int expected) {
    return actual == expected;
}

// 400 × 200, in the middle of the screen.
void expectCentredAtItsSize(Display* display, const ClientWindow::Geometry& geometry) {
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 200);
    const Screen* screen = DefaultScreenOfDisplay(display);
    EXPECT_EQ(geometry.x, WidthOfScreen(screen) / 2 - 200);
    EXPECT_EQ(geometry.y, HeightOfScreen(screen) / 2 - 100);
}

class ProgramWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { windowManager_ = std::make_unique<WindowManager>(); }
    static void TearDownTestSuite() { windowManager_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(windowManager_->ready()) << "Openbox did not start";
        display_ = zelvar::testing::openTestDisplay();
        ASSERT_NE(display_, nullptr);
        folder_.write("newuser.txt", "false");
        // The pointer rests away from where the window will open.
        hands_.movePointer(5, 5);
    }

    void TearDown() override {
        program_.reset();
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

    // The program's window, once it is sized and its title bar drawn. The bounds are generous:
    // on a busy machine a start takes seconds.
    ClientWindow start() {
        program_ = std::make_unique<ChildProgram>(ZELVAR_GUI_PATH, std::vector<std::string>{},
                                                  folder_.root());
        auto window = ClientWindow::waitFor(display_, program_->pid(), kProgramTitle, 60s);
        if (!window) {
            ADD_FAILURE() << "no window within 60 s; output: " << program_->output()
                          << program_->errors();
            throw std::runtime_error("the program's window did not appear");
        }
        // The window is shown before it gets its title, and sized once more around then; the
        // bar's blue (dimmed under the tour) is there once the first frame is.
        const bool drawn = eventually(
            [&] {
                const unsigned long bar = window->colourAt(320, 16);
                return window->geometry().width == 400 && (bar & 0xFF) > ((bar >> 16) & 0xFF) + 40;
            },
            30s);
        if (!drawn) {
            ADD_FAILURE() << "the window was not drawn within 30 s; output: " << program_->output()
                          << program_->errors();
        }
        return *window;
    }

    // Presses the primary button at (x, y) on `window`, moves by (dx, dy) and lets go once the
    // window has followed. The window manager takes the move over only when the program has seen
    // the drag begin, which on a busy machine may be after the pointer has arrived: the pointer
    // then nudges it until it follows.
    void drag(const ClientWindow& window, int x, int y, int dx, int dy) {
        const auto before = window.geometry();
        hands_.movePointer(x, y);
        hands_.pressButton(1);
        hands_.slidePointer(x, y, x + dx, y + dy);
        bool nudge = false;
        const bool followed = eventually(
            [&] {
                nudge = !nudge;
                hands_.movePointer(x + dx + (nudge ? 1 : 0), y + dy);
                if (nudge) {
                    return false;
                }
                const auto now = window.geometry();
                return now.x == before.x + dx && now.y == before.y + dy;
            },
            30s, 50ms);
        hands_.releaseButton(1);
        if (!followed) {
            ADD_FAILURE() << "the window did not follow the pointer within 30 s";
        }
    }

    static inline std::unique_ptr<WindowManager> windowManager_;
    Display* display_ = nullptr;
    StateFolder folder_;
    XTestHands hands_;
    std::unique_ptr<ChildProgram> program_;
};

TEST_F(ProgramWindowTest, OpensFramelessCentredTitledAndActive) {
    const ClientWindow window = start();
    expectCentredAtItsSize(display_, window.geometry());
    EXPECT_EQ(window.title(), kProgramTitle);
    EXPECT_TRUE(window.asksForNoDecorations());
    const auto limits = window.sizeLimits();
    ASSERT_TRUE(limits.has_value()) << "the window is resizable";
    EXPECT_EQ(limits->minWidth, 400);
    EXPECT_EQ(limits->maxWidth, 400);
    EXPECT_EQ(limits->minHeight, 200);
    EXPECT_EQ(limits->maxHeight, 200);
    for (const std::string& state : window.states()) {
        EXPECT_NE(state, "_NET_WM_STATE_SKIP_TASKBAR");
    }
    EXPECT_TRUE(eventually([&] { return window.isActive(); }));
    // Without a hotkey file the program says why and goes on.
    EXPECT_TRUE(program_->waitForOutput("Error loading hotkey: ", 1, 2s)) << program_->output();
}

// The program's picture as _NET_WM_ICON carries it: width, height, then one ARGB value per pixel,
// row by row.
std::vector<long> ownIconEntry() {
    // As a window's picture is kept on the way: with its colours multiplied by their opacity.
    const QImage image = QImage(QStringLiteral(ZELVAR_ICON_PATH))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             .convertToFormat(QImage::Format_ARGB32);
    std::vector<long> entry{image.width(), image.height()};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            entry.push_back(static_cast<long>(image.pixel(x, y)));
        }
    }
    return entry;
}

// Whether one of the sizes in an _NET_WM_ICON value is `entry`, pixel for pixel.
bool holdsIcon(const std::vector<long>& icon, const std::vector<long>& entry) {
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        const auto length = static_cast<std::size_t>(icon[at] * icon[at + 1]) + 2;
        if (at + length > icon.size()) {
            return false;
        }
        // Xlib hands 32-bit items over as longs, sign-extended.
        if (std::equal(entry.begin(), entry.end(), icon.begin() + static_cast<long>(at),
                       icon.begin() + static_cast<long>(at + length),
                       [](long own, long held) { return own == (held & 0xffffffffL); })) {
            return true;
        }
        at += length;
    }
    return false;
}

// What the taskbar and the window switcher show: the program's own picture, not the stand-in the
// window manager gives a window without one.
TEST_F(ProgramWindowTest, CarriesTheProgramsIcon) {
    const std::vector<long> own = ownIconEntry();
    ASSERT_GT(own.size(), 2u) << "cannot read " << ZELVAR_ICON_PATH;
    const ClientWindow window = start();
    std::vector<long> icon;
    EXPECT_TRUE(eventually(
        [&] {
            icon =
                zelvar::testing::longProperty(display_, window.id(), "_NET_WM_ICON", XA_CARDINAL);
            return holdsIcon(icon, own);
        },
        5s))
        << "_NET_WM_ICON holds " << icon.size() << " values, none of them the program's icon"
        << (icon.size() >= 2 ? " (the first is " + std::to_string(icon[0]) + " x " +
                                   std::to_string(icon[1]) + ")"
                             : std::string());
}

class LongHotkeys : public ProgramWindowTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(LongHotkeys, TheWindowStays400By200AndCentred) {
    folder_.write("currentHotkey.txt", GetParam());
    // Drawn, with the hotkey laid out.
    const ClientWindow window = start();
    expectCentredAtItsSize(display_, window.geometry());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongHotkeys,
    ::testing::Values(std::string("ctrl + print screen + numpad multiply"),
                      std::string("ctrl + alt + shift + page down + numpad multiply + numpad "
                                  "subtract + scroll lock")));

TEST_F(ProgramWindowTest, KeepsItsSizeWhenAskedToResize) {
    const ClientWindow window = start();
    XResizeWindow(display_, window.id(), 700, 500);
    XSync(display_, False);
    // As a pager or a keyboard shortcut of the window manager asks.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window.id();
    request.xclient.message_type = XInternAtom(display_, "_NET_MOVERESIZE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = (1L << 10) | (1L << 11) | 1;  // width, height; gravity
    request.xclient.data.l[3] = 640;
    request.xclient.data.l[4] = 480;
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(display_, False);
    std::this_thread::sleep_for(500ms);
    const auto geometry = window.geometry();
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 200);
}

TEST_F(ProgramWindowTest, DraggingTheTitleBarMovesTheWindow) {
    const ClientWindow window = start();
    const auto before = window.geometry();
    drag(window, before.x + 120, before.y + 28, -150, 90);  // from the caption
    EXPECT_TRUE(eventually([&] {
        const auto after = window.geometry();
        return near(after.x, before.x - 150) && near(after.y, before.y + 90);
    })) << "window at "
        << window.geometry().x << "," << window.geometry().y;
    EXPECT_TRUE(program_->running());
}

TEST_F(ProgramWindowTest, DragStartingOnTheCloseButtonMovesAndDoesNotClose) {
    const ClientWindow window = start();
    const auto before = window.geometry();
    drag(window, before.x + 400 - 8 - 20, before.y + 28, -100,
         100);  // from the close button's middle
    EXPECT_TRUE(eventually([&] {
        return near(window.geometry().x, before.x - 100) &&
               near(window.geometry().y, before.y + 100);
    }));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(program_->running());
}

TEST_F(ProgramWindowTest, AClickOnTheCaptionLeavesTheWindowWhereItIs) {
    const ClientWindow window = start();
    const auto before = window.geometry();
    hands_.click(before.x + 120, before.y + 28);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(window.geometry().x, before.x);
    EXPECT_EQ(window.geometry().y, before.y);
}

TEST_F(ProgramWindowTest, TheMinimiseButtonMinimises) {
    const ClientWindow window = start();
    const auto at = window.geometry();
    // A corner of the button, away from its symbol: the bar's own colour when not hovered, once
    // the window has been drawn.
    const int cornerX = 400 - 8 - 40 - 20 - 12;
    const int cornerY = 28 - 12;
    constexpr unsigned long bar = 0x3082C5;
    ASSERT_TRUE(eventually([&] { return window.colourAt(cornerX, cornerY) == bar; }))
        << std::hex << window.colourAt(cornerX, cornerY) << " instead of " << bar;
    hands_.click(at.x + 400 - 8 - 40 - 20, at.y + 28);
    EXPECT_TRUE(eventually([&] { return window.wmState() == std::optional<long>(IconicState); }));
    EXPECT_TRUE(program_->running());

    // Restored with the pointer elsewhere, as from the taskbar: no hover look is left behind.
    hands_.movePointer(5, 5);
    XMapRaised(display_, window.id());
    XSync(display_, False);
    ASSERT_TRUE(eventually([&] { return window.wmState() == std::optional<long>(NormalState); }));
    EXPECT_TRUE(eventually([&] { return window.colourAt(cornerX, cornerY) == bar; }))
        << std::hex << window.colourAt(cornerX, cornerY) << " instead of " << bar;
}

// One window per state folder: a second start brings the open one forward, restored if it was
// minimised, and ends; a start with another folder opens a window of its own.
TEST_F(ProgramWindowTest, ASecondStartOfTheFolderBringsItsWindowForward) {
    const ClientWindow window = start();
    XIconifyWindow(display_, window.id(), DefaultScreen(display_));
    XSync(display_, False);
    ASSERT_TRUE(eventually([&] { return window.wmState() == std::optional<long>(IconicState); }));

    ChildProgram second(ZELVAR_GUI_PATH, {}, folder_.root());
    EXPECT_EQ(second.waitForExit(10s), std::optional<int>(0)) << second.errors();
    EXPECT_TRUE(second.waitForOutput("is already open for this folder", 1, 1s))
        << second.output() << second.errors();
    EXPECT_TRUE(eventually([&] { return window.wmState() == std::optional<long>(NormalState); }));
    EXPECT_TRUE(eventually([&] { return window.isActive(); }));
    EXPECT_TRUE(program_->running());
}

TEST_F(ProgramWindowTest, AnotherFolderOpensAWindowOfItsOwn) {
    const ClientWindow first = start();
    StateFolder other;
    other.write("newuser.txt", "false");
    ChildProgram second(ZELVAR_GUI_PATH, {}, other.root());
    const auto window = ClientWindow::waitFor(display_, second.pid(), kProgramTitle, 10s);
    ASSERT_TRUE(window.has_value()) << second.output() << second.errors();
    EXPECT_NE(window->id(), first.id());
    EXPECT_TRUE(second.running());
    EXPECT_TRUE(program_->running());
}

// The claim goes with the process: after a crash the next start opens its window.
TEST_F(ProgramWindowTest, AWindowThatCrashedLeavesNoClaimBehind) {
    start();
    const pid_t crashed = program_->pid();
    ::kill(crashed, SIGKILL);
    program_.reset();
    ASSERT_TRUE(eventually([&] { return ::kill(crashed, 0) != 0; }));
    start();
    EXPECT_TRUE(program_->running());
}

TEST_F(ProgramWindowTest, TheCloseButtonEndsTheProgram) {
    const ClientWindow window = start();
    const auto at = window.geometry();
    hands_.click(at.x + 400 - 8 - 20, at.y + 28);
    EXPECT_EQ(program_->waitForExit(5s), std::optional<int>(0));
}

TEST_F(ProgramWindowTest, TheListenerOutlivesTheWindowAndIsFoundAgain) {
    folder_.write("currentHotkey.txt", "ctrl + alt + s");
    ClientWindow window = start();
    EXPECT_TRUE(eventually([&] { return window.colourAt(kFaceX, kButtonY) == kPlayColour; }));
    const auto at = window.geometry();
    hands_.click(at.x + kButtonX, at.y + kButtonY);
    ASSERT_TRUE(program_->waitForOutput("Listening for hotkey \"ctrl + alt + s\"", 1, 10s))
        << program_->output();
    EXPECT_TRUE(program_->waitForOutput("$ quorvel \"ctrl + alt + s\"", 1, 1s));
    const pid_t listener = std::stoi(folder_.read("PID.txt").value_or("0"));
    ASSERT_GT(listener, 0);
    // The listener is no child of this test: it is ended here however the test ends.
    struct EndListener {
        pid_t pid;
        ~EndListener() {
            ::kill(pid, SIGKILL);
            zelvar::testing::waitUntilXClientGone(pid, 5s);
        }
    } endListener{listener};

    hands_.click(at.x + 400 - 8 - 20, at.y + 28);
    ASSERT_EQ(program_->waitForExit(5s), std::optional<int>(0));
    ASSERT_EQ(::kill(listener, 0), 0) << "closing the window ended the listener";

    ReceiverWindow receiver;
    receiver.clear();
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    const auto presses = receiver.waitForKeysym(XK_ssharp, 1, 3s);
    EXPECT_EQ(std::count_if(presses.begin(), presses.end(),
                            [](const auto& press) { return press.keysym == XK_ssharp; }),
              1);

    // The next start finds the listener through the PID file and shows the stop look.
    window = start();
    EXPECT_TRUE(eventually([&] { return window.colourAt(kFaceX, kButtonY) == kStopColour; }));
}

// While a notice shows, the button sits above it but below the hotkey row: a click where the
// field ends starts a recording there.
TEST_F(ProgramWindowTest, TheHotkeyFieldKeepsItsClicksWhileANoticeShows) {
    const ClientWindow window = start();
    EXPECT_TRUE(eventually([&] { return window.colourAt(kFaceX, kButtonY) == kPlayColour; }));
    const auto at = window.geometry();
    // No hotkey is stored: the press only asks for one, in a notice.
    hands_.click(at.x + kButtonX, at.y + kButtonY);
    ASSERT_TRUE(eventually([&] { return window.colourAt(kFaceX, kButtonY) != kPlayColour; }))
        << "the button did not rise";
    std::this_thread::sleep_for(300ms);
    // The end of "No Hotkey Selected", where the risen button's corner used to be.
    hands_.click(at.x + 335, at.y + 85);
    constexpr unsigned long kRecordingBorder = 0xF44336;
    EXPECT_TRUE(eventually([&] {
        // Down through the field, whose text "(press a key)" is shorter: its top and bottom
        // border, 2 px each.
        int red = 0;
        for (int y = 64; y < 106; ++y) {
            red += window.colourAt(195, y) == kRecordingBorder ? 1 : 0;
        }
        return red >= 4;
    })) << "the click did not start a recording";
}

// No pointer at all: Tab to the hotkey field, Space, the combination; Tab on to the start
// button and Enter starts the listener with it.
TEST_F(ProgramWindowTest, RecordsAndStartsByKeyboardAlone) {
    const ClientWindow window = start();
    EXPECT_TRUE(eventually([&] { return window.isActive(); }));
    EXPECT_TRUE(eventually([&] { return window.colourAt(kFaceX, kButtonY) == kPlayColour; }));
    hands_.tap(XK_Tab);
    hands_.tap(XK_space);
    std::this_thread::sleep_for(200ms);
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_d});
    ASSERT_TRUE(eventually([&] { return folder_.read("currentHotkey.txt") == "ctrl + alt + d"; }))
        << folder_.read("currentHotkey.txt").value_or("(no file)");
    hands_.tap(XK_Tab);
    hands_.tap(XK_Tab);
    hands_.tap(XK_Return);
    ASSERT_TRUE(program_->waitForOutput("Listening for hotkey \"ctrl + alt + d\"", 1, 10s))
        << program_->output();
    const pid_t listener = std::stoi(folder_.read("PID.txt").value_or("0"));
    ASSERT_GT(listener, 0);
    // The recording's notice may still be there, with the button above it.
    EXPECT_TRUE(eventually([&] { return buttonShows(window, kStopColour); }));
    // And Enter again stops it.
    hands_.tap(XK_Return);
    EXPECT_TRUE(zelvar::testing::waitUntilXClientGone(listener, 5s));
    EXPECT_TRUE(eventually([&] { return buttonShows(window, kPlayColour); }));
}

TEST_F(ProgramWindowTest, ANewUserIsShownTheTourOnce) {
    std::filesystem::remove(folder_.file("newuser.txt"));
    const ClientWindow window = start();
    constexpr unsigned long kPage = 0x222222;
    constexpr unsigned long kDimmedPage = 0x0E0E0E;  // 60 % black over the page
    auto near = [](unsigned long seen, unsigned long expected) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((seen >> shift) & 0xFF) -
                         static_cast<int>((expected >> shift) & 0xFF)) > 1) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(eventually([&] { return near(window.colourAt(300, 150), kDimmedPage); }));
    const auto at = window.geometry();
    for (int step = 0; step < 3; ++step) {
        hands_.click(at.x + 200, at.y + 150);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(eventually([&] { return window.colourAt(300, 150) == kPage; }));
    EXPECT_TRUE(eventually([&] { return folder_.read("newuser.txt") == "false"; }));
    EXPECT_TRUE(program_->running());

    // The next start knows the user.
    const ClientWindow again = start();
    EXPECT_TRUE(program_->waitForOutput("User is not new.", 1, 3s));
    EXPECT_TRUE(eventually([&] { return again.colourAt(300, 150) == kPage; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(again.colourAt(300, 150), kPage);
}

}  // namespace

namespace {

// The title bar's start-at-login switch, left of the info, minimise and close buttons.
constexpr int kLoginStartX = 400 - 8 - 4 * 40 + 20;
constexpr int kTitleBarY = 28;

// A configuration folder of the test's own for what the window writes, and back at the end.
class ConfigurationHome {
public:
    ConfigurationHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            old_ = old;
        }
        ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    }
    ~ConfigurationHome() {
        if (old_) {
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    const std::filesystem::path& home() const { return home_.root(); }
    std::string config() const { return (home() / "config").string(); }
    std::filesystem::path entry() const {
        return home() / "config" / "autostart" / "zelvar-hotkey-listener.desktop";
    }

private:
    StateFolder home_;
    std::optional<std::string> old_;
};

// A new X server of its own: a session that has just begun.
std::string startPrivateDisplay(ChildProgram& server) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string printed = server.output();
        if (printed.find('\n') != std::string::npos) {
            return ":" + printed.substr(0, printed.find('\n'));
        }
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

}  // namespace

// Start at login as a session does it: the entry the window writes is started by Debian's dex,
// in a home of its own on a display of its own, and the hotkey then types ß there. The switch
// turned off again takes the entry away.
TEST_F(ProgramWindowTest, TheEntryItWritesStartsTheListenerAtTheNextLogin) {
    ConfigurationHome configuration;
    folder_.write("currentHotkey.txt", "ctrl + alt + s");
    ClientWindow window = start();
    auto at = window.geometry();
    hands_.click(at.x + kLoginStartX, at.y + kTitleBarY);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(configuration.entry()); }, 5s))
        << program_->output();
    program_.reset();

    ChildProgram server("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp"}, folder_.root());
    const std::string display = startPrivateDisplay(server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << server.errors();
    ReceiverWindow receiver(display.c_str());
    // No system-wide entries: only the user's own start.
    const std::string systemConfig = (configuration.home() / "system").string();
    ChildProgram session("/usr/bin/dex", {"--autostart"}, configuration.home(),
                         {{"DISPLAY", display},
                          {"HOME", configuration.home().string()},
                          {"XDG_CONFIG_HOME", configuration.config()},
                          {"XDG_CONFIG_DIRS", systemConfig}});
    ASSERT_EQ(session.waitForExit(10s), std::optional<int>(0)) << session.errors();
    // The listener dex started writes where dex wrote (dex itself has ended), and its PID in
    // the window's folder.
    ASSERT_TRUE(eventually(
        [&] {
            return session.output().find("Listening for hotkey \"ctrl + alt + s\"") !=
                   std::string::npos;
        },
        10s))
        << session.output() << session.errors();
    const pid_t listener = std::stoi(folder_.read("PID.txt").value_or("0"));
    ASSERT_GT(listener, 0);
    struct EndListener {
        pid_t pid;
        ~EndListener() { ::kill(pid, SIGKILL); }
    } endListener{listener};

    XTestHands there(display.c_str());
    receiver.clear();
    there.pressTogether({XK_Control_L, XK_Alt_L, XK_s});
    const auto presses = receiver.waitForKeysym(XK_ssharp, 1, 3s);
    EXPECT_EQ(std::count_if(presses.begin(), presses.end(),
                            [](const auto& press) { return press.keysym == XK_ssharp; }),
              1);

    window = start();
    at = window.geometry();
    hands_.click(at.x + kLoginStartX, at.y + kTitleBarY);
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(configuration.entry()); }, 5s))
        << program_->output();
}
