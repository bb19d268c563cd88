/*
 * Installs the Debian package on the running system, uses the program as an ordinary user would
 * and removes it again. The fixture stops without root or when the package is already installed,
 * and prepares a window manager, a display connection and a home folder that belongs to the
 * ordinary user. The test then goes in a fixed order: install, the listener's sway and GNOME
 * layers, a first start, recording and starting a hotkey, the typed character, removal. Later
 * steps rely on the files and processes that earlier ones left behind.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "ClientWindow.h"
#include "Eventually.h"
#include "OpenDisplay.h"
#include "OrdinaryUser.h"
#include "ProgramWindowPlaces.h"
#include "ReceiverWindow.h"
#include "StateFolder.h"
#include "TextLines.h"
#include "WindowManager.h"
#include "XClientWatch.h"
#include "XTestHands.h"

using namespace std::chrono_literals;
using zelvar::testing::buttonShows;
using zelvar::testing::ChildProgram;
using zelvar::testing::ClientWindow;
using zelvar::testing::eventually;
using zelvar::testing::kPlayColour;
using zelvar::testing::kProgramTitle;
using zelvar::testing::ReceiverWindow;
using zelvar::testing::StateFolder;
using zelvar::testing::WindowManager;
using zelvar::testing::XTestHands;

namespace {

const std::filesystem::path kPackageFile = ZELVAR_PACKAGE_DEB;
const std::string kPackage = "zelvar-hotkey";
const std::filesystem::path kMenuEntry = "/usr/share/applications/org.zelvar.hotkey.desktop";
// An ordinary user, with a home of the test's own.
using zelvar::testing::kOrdinaryUser;

// Gives the exit status as an optional, so callers compare with std::optional<int>(0) and a run
// without a status fails like a nonzero one. The noninteractive frontend keeps debconf from asking
// questions that nobody would answer. The output holds standard output first and the errors after
// it, not in the order they were printed.
std::optional<int> run(const std::string& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& folder, std::string* output = nullptr) {
    ChildProgram child(program, arguments, folder, {{"DEBIAN_FRONTEND", "noninteractive"}});
    const std::optional<int> status = child.waitForExit(300s);
    if (output != nullptr) {
        *output = child.output() + child.errors();
    }
    return status;
}

// Needs the status text as well as the exit status: dpkg still knows a package that was removed
// with its configuration files left, and then reports "deinstall ok config-files".
bool installed() {
    std::string output;
    return run("/usr/bin/dpkg-query", {"-W", "-f=${Status}", kPackage}, "/", &output) ==
               std::optional<int>(0) &&
           output.find("install ok installed") != std::string::npos;
}

// The words of the entry's Exec line (it quotes none).
std::vector<std::string> menuCommand() {
    std::ifstream entry(kMenuEntry);
    std::string line;
    while (std::getline(entry, line)) {
        // With position 0, rfind matches only at the start of the line, so "TryExec=" is not taken
        // for "Exec=". The first match is used.
        if (line.rfind("Exec=", 0) == 0) {
            std::istringstream words(line.substr(5));
            std::vector<std::string> command;
            for (std::string word; words >> word;) {
                command.push_back(word);
            }
            return command;
        }
    }
    // Empty when the entry cannot be read or has no Exec line, so callers need the package
    // installed first.
    return {};
}

class InstalledPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so nothing gets installed
        // then.
        ASSERT_EQ(::geteuid(), 0u) << "installing the package needs root";
        ASSERT_TRUE(std::filesystem::exists(kPackageFile)) << kPackageFile;
        ASSERT_FALSE(installed()) << "the package is installed already; remove it first";
        windowManager_ = std::make_unique<WindowManager>();
        ASSERT_TRUE(windowManager_->ready()) << "Openbox did not start";
        display_ = zelvar::testing::openTestDisplay();
        ASSERT_NE(display_, nullptr);
        home_ = scratch_.root() / "home";
        std::filesystem::create_directory(home_);
        // Root made these folders. Unless they are handed over, the program, running as the
        // ordinary user, could not create its state below the home.
        ASSERT_TRUE(zelvar::testing::giveToOrdinaryUser(scratch_.root()));
        ASSERT_TRUE(zelvar::testing::giveToOrdinaryUser(home_));
        hands_.movePointer(5, 5);
    }

    void TearDown() override {
        program_.reset();
        // Still true when an assertion stopped the test halfway; without this removal the next run
        // would stop in SetUp.
        if (installed()) {
            run("/usr/bin/apt-get", {"remove", "-y", "-qq", kPackage}, "/");
        }
        // TearDown also runs after a SetUp that failed before the display was opened.
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        windowManager_.reset();
    }

    // The menu's command, as the user, in the user's home, the way a launcher runs it.
    ClientWindow startFromTheMenu() {
        const std::vector<std::string> command = menuCommand();
        // The result is a whole command line, its program first, which is why it is split below.
        // The menu entry names its program without a folder, so PATH must include /usr/bin.
        const std::vector<std::string> full = zelvar::testing::asOrdinaryUser(
            {"HOME=" + home_.string(), "DISPLAY=" + std::string(DisplayString(display_)),
             "PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
            command);
        program_ = std::make_unique<ChildProgram>(
            full.front(), std::vector<std::string>(full.begin() + 1, full.end()), home_);
        auto window = ClientWindow::waitFor(display_, program_->pid(), kProgramTitle, 10s);
        if (!window) {
            // ASSERT macros work only in functions that return void. So the failure is recorded
            // here with the program's output, and the exception ends the test.
            ADD_FAILURE() << "no window; output: " << program_->output() << program_->errors();
            throw std::runtime_error("the program's window did not appear");
        }
        // Gives the window time to reach its width before keys are sent to it; one that never gets
        // there is returned all the same.
        eventually([&] { return window->geometry().width == 400; });
        return *window;
    }

    std::filesystem::path stateFolder() const { return home_ / ".local/state/zelvar-hotkey"; }

    // An optional without a value equals no text, so a caller can poll with == while the file does
    // not exist yet.
    std::optional<std::string> stateFile(const std::string& name) const {
        return zelvar::testing::readFileIfPresent(stateFolder() / "assets" / name);
    }

    StateFolder scratch_;
    std::filesystem::path home_;
    std::unique_ptr<WindowManager> windowManager_;
    Display* display_ = nullptr;
    XTestHands hands_;
    std::unique_ptr<ChildProgram> program_;
};

}  // namespace

// Installed with apt, started from the application menu by an ordinary user: the window opens,
// its state lives in the user's home, a recorded hotkey types ß through the installed listener,
// and removing the package leaves the user's state where it was.
TEST_F(InstalledPackageTest, RunsFromTheMenuAsAUserAndKeepsTheUsersStateWhenRemoved) {
    // Replaced by each run that receives it, so a failure shows the output of its own command.
    std::string said;
    EXPECT_EQ(
        run("/usr/bin/lintian", {"--fail-on", "error,warning", kPackageFile.string()}, "/", &said),
        std::optional<int>(0))
        << said;
    // Fatal, unlike the package checks around it: the steps below need the installed files.
    ASSERT_EQ(
        run("/usr/bin/apt-get",
            {"install", "-y", "-qq", "--no-install-recommends", kPackageFile.string()}, "/", &said),
        std::optional<int>(0))
        << said;
    EXPECT_EQ(run("/usr/bin/desktop-file-validate", {kMenuEntry.string()}, "/", &said),
              std::optional<int>(0))
        << said;
    EXPECT_EQ(run("/usr/bin/appstreamcli",
                  {"validate", "--no-net", "--pedantic",
                   "/usr/share/metainfo/org.zelvar.hotkey.metainfo.xml"},
                  "/", &said),
              std::optional<int>(0))
        << said;
    for (const char* page : {"zelvarhotkey.1.gz", "quorvel.1.gz"}) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path("/usr/share/man/man1") / page))
            << page;
    }
    ASSERT_EQ(menuCommand().front(), "zelvarhotkey") << "the entry names the program on PATH";
    // The listener's sway and GNOME layers are where it looks for them: each gets as far as its
    // desktop, which is not running here.
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "layers";
        std::filesystem::create_directories(folder / "assets");
        for (const auto& [session, reached] :
             {std::pair<std::string, std::string>{"SWAYSOCK=/nonexistent",
                                                  "cannot connect to sway"},
              {"XDG_CURRENT_DESKTOP=GNOME", "cannot reach the session bus"}}) {
            // With -i the environment starts empty, so the session variable alone chooses the
            // layer. The socket and bus paths do not exist, so each layer stops at its first
            // connection. Status 3 does not tell the two layers apart, hence the check of the
            // message below.
            EXPECT_EQ(run("/usr/bin/env",
                          {"-i", session, "WAYLAND_DISPLAY=wayland-0",
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent", "/usr/bin/quorvel",
                           "ctrl + alt + s"},
                          folder, &said),
                      std::optional<int>(3))
                << said;
            EXPECT_NE(said.find(reached), std::string::npos) << said;
        }
        std::filesystem::remove_all(folder);
    }

    // First start: the state folder is made, and a new user gets the tour.
    startFromTheMenu();
    ASSERT_TRUE(std::filesystem::is_directory(stateFolder() / "assets"));
    struct stat made {};
    ASSERT_EQ(::stat((stateFolder() / "assets").c_str(), &made), 0);
    // The test itself runs as root, so the owner shows that the program really ran as the user.
    EXPECT_EQ(made.st_uid, kOrdinaryUser);
    program_.reset();

    { std::ofstream(stateFolder() / "assets" / "newuser.txt") << "false"; }
    // With "false" in newuser.txt this start comes without the tour, so the keys below reach the
    // main window's own controls.
    ClientWindow window = startFromTheMenu();
    EXPECT_TRUE(eventually([&] { return window.isActive(); }));
    EXPECT_TRUE(eventually([&] { return buttonShows(window, kPlayColour); }));
    hands_.tap(XK_Tab);
    hands_.tap(XK_space);
    // Leaves the program time to begin recording; a combination pressed too soon would be missed.
    std::this_thread::sleep_for(200ms);
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_d});
    ASSERT_TRUE(eventually([&] { return stateFile("currentHotkey.txt") == "ctrl + alt + d"; }))
        << stateFile("currentHotkey.txt").value_or("(no file)") << program_->errors();
    hands_.tap(XK_Tab);
    hands_.tap(XK_Tab);
    hands_.tap(XK_Return);
    // The hotkey is pressed further down, which makes sense only once the listener has said that
    // it is listening.
    ASSERT_TRUE(program_->waitForOutput("Listening for hotkey \"ctrl + alt + d\"", 1, 10s))
        << program_->output() << program_->errors();
    // A missing file counts as 0, which the next line refuses. That matters because kill with pid
    // 0 would signal the test's own process group.
    const pid_t listener = std::stoi(stateFile("PID.txt").value_or("0"));
    ASSERT_GT(listener, 0);
    // Ends the listener however the test is left, for instance by a failed ASSERT below. The
    // listener is a process of its own, beside the program that program_ holds.
    struct EndListener {
        pid_t pid;
        ~EndListener() { ::kill(pid, SIGKILL); }
    } endListener{listener};
    // The installed listener, beside the GUI, run by the user.
    std::error_code error;
    // The overload with an error code does not throw if the process has gone; it gives an empty
    // path, and the comparison fails.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(listener) + "/exe", error),
              "/usr/bin/quorvel");
    struct stat process {};
    ASSERT_EQ(::stat(("/proc/" + std::to_string(listener)).c_str(), &process), 0);
    EXPECT_EQ(process.st_uid, kOrdinaryUser);

    ReceiverWindow receiver;
    receiver.clear();
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_d});
    const auto presses = receiver.waitForKeysym(XK_ssharp, 1, 3s);
    // Exactly one, since a second ß would mean that one press typed twice. Other keysyms may be in
    // the list, so they are not counted.
    EXPECT_EQ(std::count_if(presses.begin(), presses.end(),
                            [](const auto& press) { return press.keysym == XK_ssharp; }),
              1);

    ::kill(listener, SIGTERM);
    EXPECT_TRUE(zelvar::testing::waitUntilXClientGone(listener, 5s));
    program_.reset();

    ASSERT_EQ(run("/usr/bin/apt-get", {"remove", "-y", "-qq", kPackage}, "/", &said),
              std::optional<int>(0))
        << said;
    EXPECT_FALSE(std::filesystem::exists("/usr/bin/zelvarhotkey"));
    EXPECT_FALSE(std::filesystem::exists("/usr/bin/quorvel"));
    EXPECT_FALSE(std::filesystem::exists(kMenuEntry));
    // Both files must still hold what they held before the removal: the recorded hotkey and the
    // flag that the test wrote.
    EXPECT_EQ(stateFile("currentHotkey.txt"), "ctrl + alt + d");
    EXPECT_EQ(stateFile("newuser.txt"), "false");
}
