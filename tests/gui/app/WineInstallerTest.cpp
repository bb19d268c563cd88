// The Windows installer as a Windows user meets it: made with makensis from the cross-built
// programs, run silently in a Wine prefix of its own, the program started through its Start-menu
// shortcut, and the uninstaller run.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "ClientWindow.h"
#include "Eventually.h"
#include "OpenDisplay.h"
#include "ProgramWindowPlaces.h"
#include "ShortcutFile.h"
#include "StateFolder.h"
#include "TextLines.h"
#include "WindowManager.h"
#include "WinePaths.h"
#include "XTestHands.h"

using namespace std::chrono_literals;
using zelvar::testing::ChildProgram;
using zelvar::testing::ClientWindow;
using zelvar::testing::entryWhateverCase;
using zelvar::testing::eventually;
using zelvar::testing::kProgramTitle;
using zelvar::testing::lowered;
using zelvar::testing::readFileIfPresent;
using zelvar::testing::StateFolder;
using zelvar::testing::WindowManager;
using zelvar::testing::XTestHands;

namespace {

// Under HKCU because the installation is for one user. The same query has to succeed after the
// installation and fail after the uninstallation.
const std::string kUninstallKey =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZelvarHotkey";
// The hotkey field's place relative to the window's top left corner; the window's position on the
// display is added before clicking.
constexpr int kFieldX = 240;
constexpr int kFieldY = 84;

// Gives the test a Wine prefix inside a scratch folder, a window manager, and a display connection
// for finding and clicking the window. Commands that are waited for go through run(), and those
// that must keep running through startInBackground(). Both use the same environment, so they all
// meet in one prefix.
class WineInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        windowManager_ = std::make_unique<WindowManager>();
        ASSERT_TRUE(windowManager_->ready()) << "Openbox did not start";
        display_ = zelvar::testing::openTestDisplay();
        ASSERT_NE(display_, nullptr);
        prefix_ = scratch_.root() / "prefix";
        hands_.movePointer(5, 5);
    }

    // Runs even when an assertion in SetUp failed, hence the null check on the display. The
    // program started through the shortcut is not a child held in programs_, so wineserver -k ends
    // whatever still runs in the prefix, before the scratch folder goes.
    void TearDown() override {
        programs_.clear();
        run("/usr/bin/wineserver", {"-k"}, 30s);
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
        windowManager_.reset();
    }

    // WINEPREFIX keeps each command, wineserver -k included, to this test's prefix; WINEDEBUG=-all
    // silences Wine's own debug messages, which would otherwise mix into the captured text.
    ChildProgram::Environment environment() const {
        return {{"WINEPREFIX", prefix_.string()}, {"WINEDEBUG", "-all"}};
    }

    // Callers compare the result with std::optional<int>(0), so a missing status fails just as a
    // non-zero one does. `said` receives the output followed by the errors, for the failure
    // message.
    std::optional<int> run(const std::string& program, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds timeout, std::string* said = nullptr) {
        ChildProgram child(program, arguments, scratch_.root(), environment());
        const std::optional<int> status = child.waitForExit(timeout);
        if (said != nullptr) {
            *said = child.output() + child.errors();
        }
        return status;
    }

    // The reference stays valid when the vector grows, since only the owning pointers move; it
    // ends when TearDown clears the list.
    ChildProgram& startInBackground(const std::vector<std::string>& arguments,
                                    const std::filesystem::path& folder) {
        programs_.push_back(
            std::make_unique<ChildProgram>("/usr/bin/wine", arguments, folder, environment()));
        return *programs_.back();
    }

    // The prefix's user folders as Windows and as this system name them.
    std::filesystem::path userFolder() const { return zelvar::testing::wineUserFolder(prefix_); }
    // In lower case throughout, so it may only be compared with text that went through lowered().
    std::string windowsUserFolder() const {
        return "c:\\users\\" + lowered(userFolder().filename().string());
    }
    std::filesystem::path local() const {
        return entryWhateverCase(userFolder(), "AppData") / "Local";
    }
    std::filesystem::path installFolder() const {
        return entryWhateverCase(local(), "Programs") / "Zelvar Hotkey";
    }
    // Beside "Programs" and not within the installation folder, so that folder can be removed
    // whole while the state stays.
    std::filesystem::path stateFolder() const { return local() / "Zelvar Hotkey"; }
    std::filesystem::path startMenuShortcut() const {
        return entryWhateverCase(userFolder(), "AppData") / "Roaming" / "Microsoft" / "Windows" /
               "Start Menu" / "Programs" / "Zelvar Hotkey.lnk";
    }

    StateFolder scratch_;
    std::filesystem::path prefix_;
    std::unique_ptr<WindowManager> windowManager_;
    Display* display_ = nullptr;
    XTestHands hands_;
    std::vector<std::unique_ptr<ChildProgram>> programs_;
};

}  // namespace

// Made, installed silently for the user alone, started from the Start menu, and uninstalled:
// the uninstaller ends this installation's listener and removes what the installer made, and
// the user's state stays.
TEST_F(WineInstallerTest, InstallsForTheUserStartsFromTheStartMenuAndUninstallsCleanly) {
    // The programs stripped, as the release's are, and the installer made of them.
    const std::filesystem::path programs = scratch_.root() / "programs";
    std::filesystem::create_directory(programs);
    std::string said;
    for (const auto& [from, name] : {std::pair{ZELVAR_WINDOWS_GUI, "zelvarhotkey.exe"},
                                     std::pair{ZELVAR_WINDOWS_LISTENER, "quorvel.exe"}}) {
        ASSERT_EQ(run("/usr/bin/x86_64-w64-mingw32-strip", {"-o", (programs / name).string(), from},
                      60s, &said),
                  std::optional<int>(0))
            << said;
    }
    const std::filesystem::path setup = scratch_.root() / "setup.exe";
    // The definitions stand before the script because makensis handles its arguments in order.
    ASSERT_EQ(run("/usr/bin/makensis",
                  {"-V2", "-DVERSION=" ZELVAR_VERSION, "-DPROGRAMS=" + programs.string(),
                   "-DOUTFILE=" + setup.string(), ZELVAR_INSTALLER_SCRIPT},
                  120s, &said),
              std::optional<int>(0))
        << said;
    // Sets up the prefix as a step of its own, so that this slow work does not use up the
    // installer's time limit.
    ASSERT_EQ(run("/usr/bin/wineboot", {"--init"}, 180s, &said), std::optional<int>(0)) << said;

    ASSERT_EQ(run("/usr/bin/wine", {setup.string(), "/S"}, 120s, &said), std::optional<int>(0))
        << said;
    for (const char* name : {"zelvarhotkey.exe", "quorvel.exe", "uninstall.exe"}) {
        EXPECT_TRUE(std::filesystem::exists(installFolder() / name)) << installFolder() / name;
    }
    // The installer itself has to make this folder: the test writes files into it below, and
    // std::ofstream creates no folders.
    ASSERT_TRUE(std::filesystem::is_directory(stateFolder() / "assets")) << stateFolder();
    const auto shortcut = zelvar::testing::readShortcut(startMenuShortcut());
    ASSERT_TRUE(shortcut.has_value()) << startMenuShortcut();
    EXPECT_EQ(lowered(shortcut->target),
              windowsUserFolder() + "\\appdata\\local\\programs\\zelvar hotkey\\zelvarhotkey.exe");
    // The shortcut starts the program in the state folder, not beside the executable.
    EXPECT_EQ(lowered(shortcut->workingDirectory),
              windowsUserFolder() + "\\appdata\\local\\zelvar hotkey");
    ASSERT_EQ(run("/usr/bin/wine", {"reg", "query", kUninstallKey}, 60s, &said),
              std::optional<int>(0))
        << said;
    // The quote before /s closes the quoted path, which contains a space. The switch is /S in the
    // registry and appears in lower case only through lowered().
    EXPECT_NE(lowered(said).find("\\zelvar hotkey\\uninstall.exe\" /s"), std::string::npos) << said;
    EXPECT_NE(said.find("DisplayName"), std::string::npos) << said;

    // Through the shortcut, as the Start menu starts it: the window, and the state in the
    // user's folder.
    { std::ofstream(stateFolder() / "assets" / "newuser.txt") << "false"; }
    // Started from "/", so that the state can reach the user's folder only if the shortcut's
    // working directory is honoured. The /unix switch lets start take a Unix path.
    startInBackground({"start", "/unix", startMenuShortcut().string()}, "/");
    // Started by the shell, not by this test: any process's window of the program's title.
    const auto window = ClientWindow::waitFor(display_, 0, kProgramTitle, 60s);
    ASSERT_TRUE(window.has_value()) << "the program's window did not appear";
    // The window can appear before it has its final size. Its position is read only after this
    // wait and a further second, as the click depends on it.
    eventually([&] { return window->geometry().width == 400; }, 10s);
    std::this_thread::sleep_for(1s);
    const auto at = window->geometry();
    hands_.click(at.x + kFieldX, at.y + kFieldY);
    std::this_thread::sleep_for(500ms);
    hands_.pressTogether({XK_Control_L, XK_Alt_L, XK_d});
    EXPECT_TRUE(eventually(
        [&] {
            return readFileIfPresent(stateFolder() / "assets" / "currentHotkey.txt") ==
                   "ctrl + alt + d";
        },
        20s))
        << readFileIfPresent(stateFolder() / "assets" / "currentHotkey.txt").value_or("(no file)");

    // A listener of this installation runs, and the user has files of their own beside it.
    ChildProgram& listener = startInBackground(
        {(installFolder() / "quorvel.exe").string(), "ctrl + alt + d"}, stateFolder());
    // The listener must be seen running first, or its end after the uninstallation would prove
    // nothing.
    ASSERT_TRUE(listener.waitForOutput("Listening for hotkey", 1, 60s)) << listener.errors();
    { std::ofstream(stateFolder() / "assets" / "notes.txt") << "mine"; }
    // A neighbour in the shared "Programs" folder shows that the uninstaller removes its own
    // folder and not the parent.
    const std::filesystem::path neighbour =
        entryWhateverCase(local(), "Programs") / "Another Program";
    std::filesystem::create_directories(neighbour);
    { std::ofstream(neighbour / "another.exe") << "not ours"; }
    // Without /F this asks the window to close. The listener is left running for the uninstaller
    // to end.
    run("/usr/bin/wine", {"taskkill", "/IM", "zelvarhotkey.exe"}, 60s);

    // The uninstaller copies itself away and goes on from there: its work is awaited.
    ASSERT_EQ(
        run("/usr/bin/wine", {(installFolder() / "uninstall.exe").string(), "/S"}, 120s, &said),
        std::optional<int>(0))
        << said;
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(installFolder()); }, 30s))
        << "left: " << installFolder();
    // Any exit status will do, since the listener is ended from outside; only a timeout fails.
    EXPECT_TRUE(listener.waitForExit(30s).has_value()) << "the listener still runs";
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(startMenuShortcut()); }, 10s))
        << "left: " << startMenuShortcut();
    // reg query exits with a non-zero status once the key is gone.
    EXPECT_NE(run("/usr/bin/wine", {"reg", "query", kUninstallKey}, 60s), std::optional<int>(0));
    EXPECT_EQ(readFileIfPresent(stateFolder() / "assets" / "currentHotkey.txt"), "ctrl + alt + d");
    EXPECT_EQ(readFileIfPresent(stateFolder() / "assets" / "notes.txt"), "mine");
    EXPECT_EQ(readFileIfPresent(neighbour / "another.exe"), "not ours");
}
