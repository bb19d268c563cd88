// The real listener in a headless KWin on Wayland with Plasma's desktop portal: the portal's
// remote desktop is the user's keyboard, a GTK 4 text field of the tests' own the focused window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "Eventually.h"
#include "HeadlessPlasma.h"
#include "ListenerRemarks.h"
#include "RemoteKeyboard.h"
#include "TextLines.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kReady = "Listening for hotkey";
constexpr const char* kApplicationId = "org.zelvar.hotkey";

// Linux's key codes, the same keys on a US and a German keyboard.
constexpr int kCtrl = 29;
constexpr int kAlt = 56;
constexpr int kA = 30;
constexpr int kB = 48;
constexpr int kS = 31;

// The session's layouts: US English first, German second.
constexpr unsigned kGerman = 1;

constexpr auto press = pressKey;
constexpr auto release = releaseKey;
constexpr auto tap = tapKey;

const std::vector<std::string> kHotkey = {press(kCtrl), press(kAlt),   press(kS),
                                          release(kS),  release(kAlt), release(kCtrl)};

class ListenerPlasmaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HeadlessPlasma::root()) {
            GTEST_SKIP() << "no Plasma tree (ZELVAR_PLASMA_ROOT)";
        }
    }

    void SetUp() override {
        if (!HeadlessPlasma::root()) {
            GTEST_SKIP() << "no Plasma tree (ZELVAR_PLASMA_ROOT)";
        }
        session_ = std::make_unique<HeadlessPlasma>(std::vector<std::string>{"us", "de"});
        // As a user allows them once: the listener to type, the tests' keyboard to press keys.
        ASSERT_TRUE(session_->allowRemoteDesktop(kApplicationId));
        ASSERT_TRUE(session_->allowRemoteDesktop(""));
        field_ = session_->start({"/usr/bin/python3", ZELVAR_GNOME_TEST_DIR "/text_field.py"},
                                 session_->home(), {"GTK_A11Y=none"});
        const std::filesystem::path pipe = RemoteKeyboard::makePipe(session_->home());
        keyboard_ = std::make_unique<RemoteKeyboard>(
            session_->start(
                {"/usr/bin/python3", ZELVAR_PLASMA_TEST_DIR "/portal_keys.py", pipe.string()},
                session_->home()),
            pipe);
        ASSERT_TRUE(keyboard_->ready()) << keyboard_->program().errors();
        ASSERT_TRUE(keyboard_->warmUp(*field_))
            << field_->output() << field_->errors() << session_->kwin().errors();
    }

    std::unique_ptr<ChildProgram> startListener(const std::string& hotkey,
                                                const std::filesystem::path& folder,
                                                bool awaitReady = true) {
        auto listener = session_->start({listenerProgram().string(), hotkey}, folder);
        if (awaitReady) {
            EXPECT_TRUE(listener->waitForOutput(kReady, 1, 30s))
                << listener->output() << listener->errors() << session_->kwin().errors();
        }
        return listener;
    }

    // Sends the events as one burst, and waits until the portal has taken them.
    void keys(const std::vector<std::string>& events) {
        ASSERT_TRUE(keyboard_->send(events)) << keyboard_->program().errors();
    }

    bool fieldReads(const std::string& text) {
        return eventually([&] { return fieldText() == text; }, 10s);
    }
    std::string fieldText() const { return testing::fieldText(*field_); }

    std::string said(ChildProgram& listener) {
        return "field:\n" + field_->output() + "listener:\n" + listener.output() +
               listener.errors() + "KWin:\n" + session_->kwin().errors();
    }

    std::unique_ptr<HeadlessPlasma> session_;
    std::unique_ptr<ChildProgram> field_;
    std::unique_ptr<RemoteKeyboard> keyboard_;
};

// With a layout that has ß, each press types one, between the letters around it.
TEST_F(ListenerPlasmaTest, EachPressTypesOneSharpSWithAGermanLayout) {
    ASSERT_TRUE(session_->useLayout(kGerman));
    const auto folder = session_->stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    keys(tap(kA));
    ASSERT_TRUE(fieldReads("a")) << field_->output();
    std::string expected = "a";
    for (int round = 1; round <= 3; ++round) {
        keys(kHotkey);
        expected += "\u00DF";
        ASSERT_TRUE(fieldReads(expected)) << said(*listener);
    }
    keys(tap(kB));
    EXPECT_TRUE(fieldReads(expected + "b")) << field_->output();
    EXPECT_TRUE(listener->running()) << listener->errors();
    // The user's leave to type is kept for the next start.
    EXPECT_FALSE(
        readFileIfPresent(folder / "assets" / "remoteDesktopToken.txt").value_or("").empty());
}

// A person lets go of the modifiers a while after the key: the ß still arrives as text, and the
// keys typed after it are plain letters, with no modifier left down.
TEST_F(ListenerPlasmaTest, WithTheModifiersStillHeldTheSharpSArrivesAsText) {
    ASSERT_TRUE(session_->useLayout(kGerman));
    auto listener = startListener("ctrl + alt + s", session_->stateFolder("state"));
    keys({press(kCtrl), press(kAlt)});
    keys(tap(kS));
    ASSERT_TRUE(fieldReads("\u00DF")) << said(*listener);
    keys({release(kAlt), release(kCtrl)});
    keys(tap(kB));
    EXPECT_TRUE(
        fieldReads("\u00DF"
                   "b"))
        << field_->output();
    keys(kHotkey);
    EXPECT_TRUE(
        fieldReads("\u00DF"
                   "b\u00DF"))
        << said(*listener);
}

// Plasma 6.3 types only what the layout in use has: with a US layout, no key is pressed for ß
// (none would type it), and the listener says why once, in the words the window shows.
TEST_F(ListenerPlasmaTest, WithoutSharpSInTheLayoutItSaysSoOnceAndTypesNothing) {
    const auto folder = session_->stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    keys(kHotkey);
    ASSERT_TRUE(eventually(
        [&] {
            return countLines(listener->errors(),
                              "quorvel: " + state::kPlasmaLayoutLacksSharpSRemark) == 1;
        },
        10s))
        << said(*listener);
    keys(kHotkey);
    keys(tap(kB));
    EXPECT_TRUE(fieldReads("b")) << said(*listener);
    EXPECT_EQ(countLines(listener->errors(), "quorvel: " + state::kPlasmaLayoutLacksSharpSRemark),
              1)
        << listener->errors();
    // Switched to a layout that has it, the same listener types it.
    ASSERT_TRUE(session_->useLayout(kGerman));
    keys(kHotkey);
    EXPECT_TRUE(fieldReads("b\u00DF")) << said(*listener);
}

// A newer listener of the same hotkey takes it over: the older one ends with status 0, and each
// press types one ß. (Plasma lets go of our program's binding with the older listener's session,
// and the newer binds again once the older has left the bus: a press in that moment is lost.)
TEST_F(ListenerPlasmaTest, ANewerListenerTakesTheHotkeyOver) {
    ASSERT_TRUE(session_->useLayout(kGerman));
    const auto older = startListener("ctrl + alt + s", session_->stateFolder("older"));
    const auto newer = startListener("ctrl + alt + s", session_->stateFolder("newer"));
    EXPECT_EQ(older->waitForExit(20s), std::optional<int>(0)) << older->errors();
    bool typed = false;
    for (int attempt = 0; attempt < 10 && !typed; ++attempt) {
        keys(kHotkey);
        typed = eventually([&] { return !fieldText().empty(); }, 1s);
    }
    ASSERT_EQ(fieldText(), "\u00DF") << said(*newer);
    for (const std::string expected : {"\u00DF\u00DF", "\u00DF\u00DF\u00DF"}) {
        keys(kHotkey);
        ASSERT_TRUE(fieldReads(expected)) << said(*newer);
    }
    keys(tap(kB));
    EXPECT_TRUE(
        fieldReads("\u00DF\u00DF\u00DF"
                   "b"))
        << field_->output();
    EXPECT_TRUE(newer->running()) << newer->errors();
}

// A hotkey that Plasma cannot bind ends the start with status 4 and why; the running listener
// and the state files stay as they were.
TEST_F(ListenerPlasmaTest, AFailedStartChangesNothing) {
    ASSERT_TRUE(session_->useLayout(kGerman));
    const auto folder = session_->stateFolder("state");
    const auto running = startListener("ctrl + alt + s", folder);
    const auto pidBefore = readFileIfPresent(folder / "assets" / "PID.txt");
    const auto refused = startListener("ctrl + alt", folder, false);
    EXPECT_EQ(refused->waitForExit(20s), std::optional<int>(4));
    EXPECT_NE(refused->errors().find("not modifiers alone"), std::string::npos)
        << refused->errors();
    EXPECT_EQ(readFileIfPresent(folder / "assets" / "PID.txt"), pidBefore);
    EXPECT_EQ(readFileIfPresent(folder / "assets" / "currentHotkey.txt"),
              std::optional<std::string>("ctrl + alt + s"));
    keys(kHotkey);
    EXPECT_TRUE(fieldReads("\u00DF")) << said(*running);
}

}  // namespace
}  // namespace zelvar::testing
