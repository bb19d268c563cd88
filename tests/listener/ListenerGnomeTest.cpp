// The real listener in a headless GNOME Shell on Wayland with Zelvar Hotkey's extension: Mutter's
// remote desktop is the user's keyboard, a GTK 4 text field of the tests' own the focused window.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProgram.h"
#include "Eventually.h"
#include "HeadlessGnome.h"
#include "ListenerRemarks.h"
#include "RemoteKeyboard.h"
#include "TextLines.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kReady = "Listening for hotkey";
constexpr const char* kService = "/org/zelvar/hotkey/Shell";
constexpr const char* kInterface = "org.zelvar.hotkey.Shell";
// The tests' own, which gives each new window the focus, in both forms.
const std::vector<std::string> kFocusExtensions = {"test-focus@zelvar.org",
                                                   "test-focus-modules@zelvar.org"};
// Ours, and the tests' own.
const std::vector<std::string> kOurExtensions = {"hotkey-legacy@zelvar.org", "hotkey@zelvar.org",
                                                 "test-focus@zelvar.org",
                                                 "test-focus-modules@zelvar.org"};

// Evdev key codes.
constexpr int kCtrl = 29;
constexpr int kAlt = 56;
constexpr int kA = 30;
constexpr int kB = 48;
constexpr int kS = 31;

constexpr auto press = pressKey;
constexpr auto release = releaseKey;
constexpr auto tap = tapKey;
std::string sharpS(int count) {
    std::string text;
    for (int each = 0; each < count; ++each) {
        text += "\u00DF";
    }
    return text;
}

// Between one key's press and the next one's, for a typist at 140 words a minute.
constexpr auto kFastTypistsGap = 50ms;

const std::vector<std::string> kHotkey = {press(kCtrl), press(kAlt),   press(kS),
                                          release(kS),  release(kAlt), release(kCtrl)};

class ListenerGnomeTest : public ::testing::Test {
protected:
    // `fieldOnX11`: the text field is an X11 window, through XWayland.
    explicit ListenerGnomeTest(std::vector<std::string> extensions = kOurExtensions,
                               bool fieldOnX11 = false)
        : session_({ZELVAR_GNOME_DATA_DIR, ZELVAR_GNOME_TEST_DATA_DIR}, extensions),
          fieldOnX11_(fieldOnX11) {}

    void SetUp() override {
        // Keys sent while the shell still starts up, or shows the overview that it starts with,
        // go to the overview: the focus extension says when neither is so.
        ASSERT_TRUE(eventually(
            [&] { return std::filesystem::exists(session_.home() / "runtime" / "settled"); }, 60s))
            << "GNOME Shell did not finish starting up: " << session_.shell().errors();
        std::vector<std::string> backend;
        if (fieldOnX11_) {
            ASSERT_TRUE(eventually(
                [&] {
                    return std::filesystem::exists(session_.home() / "runtime" / "x11-display");
                },
                30s));
            backend.push_back("GDK_BACKEND=x11");
        }
        field_ = session_.start({"/usr/bin/python3", ZELVAR_GNOME_TEST_DIR "/text_field.py"},
                                session_.home(), backend);
        const std::filesystem::path pipe = RemoteKeyboard::makePipe(session_.home());
        keyboard_ = std::make_unique<RemoteKeyboard>(
            session_.start(
                {"/usr/bin/python3", ZELVAR_GNOME_TEST_DIR "/remote_keys.py", pipe.string()},
                session_.home()),
            pipe);
        ASSERT_TRUE(keyboard_->ready()) << keyboard_->program().errors();
        ASSERT_TRUE(keyboard_->warmUp(*field_))
            << field_->output() << field_->errors() << session_.shell().errors();
    }

    std::unique_ptr<ChildProgram> startListener(const std::string& hotkey,
                                                const std::filesystem::path& folder,
                                                bool awaitReady = true) {
        auto listener = session_.start({listenerProgram().string(), hotkey}, folder);
        if (awaitReady) {
            EXPECT_TRUE(listener->waitForOutput(kReady, 1, 20s))
                << listener->output() << listener->errors();
        }
        return listener;
    }

    // Sends the events as one burst, and waits until Mutter has taken them.
    void keys(const std::vector<std::string>& events) {
        ASSERT_TRUE(keyboard_->send(events)) << keyboard_->program().errors();
    }

    // Whether the field comes to read `text`.
    bool fieldReads(const std::string& text) {
        return eventually([&] { return fieldText() == text; }, 10s);
    }
    std::string fieldText() const { return testing::fieldText(*field_); }

    // What the field, the listener and the shell said, for a failure's message.
    std::string said(ChildProgram& listener) {
        return "field:\n" + field_->output() + "listener:\n" + listener.output() +
               listener.errors() + "shell:\n" + session_.shell().errors();
    }

    HeadlessGnome session_;
    bool fieldOnX11_;
    std::unique_ptr<ChildProgram> field_;
    std::unique_ptr<RemoteKeyboard> keyboard_;
};

TEST_F(ListenerGnomeTest, TheHotkeyTypesSharpSBetweenTheLettersAroundIt) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    ASSERT_TRUE(session_.offers("org.gnome.Shell", kService, kInterface));
    keys(tap(kA));
    ASSERT_TRUE(fieldReads("a")) << field_->output();
    keys(kHotkey);
    ASSERT_TRUE(fieldReads("a\u00DF")) << said(*listener);
    keys(tap(kB));
    EXPECT_TRUE(
        fieldReads("a\u00DF"
                   "b"))
        << field_->output();
    EXPECT_TRUE(listener->running()) << listener->errors();
}

// A fast typist (140 words a minute) presses the next key some 50 ms after the last one. Keys
// sent in one instant with the hotkey, faster than anyone types, can come before the ß: GNOME
// Shell sends the text of its input method only after the key events already in its queue.
TEST_F(ListenerGnomeTest, AFastTypistsLettersKeepTheirPlaceAroundTheSharpS) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string before = fieldText();
        keys(tap(kA));
        std::this_thread::sleep_for(kFastTypistsGap);
        keys(kHotkey);
        std::this_thread::sleep_for(kFastTypistsGap);
        keys(tap(kB));
        EXPECT_TRUE(fieldReads(before + "a\u00DF"
                                        "b"))
            << said(*listener);
    }
}

// Held up (stopped, as on a busy machine) while the user presses the hotkey and types on: the
// shell passes the other keys on meanwhile. Once it goes on, each press still types one ß, after
// what was typed in between, and nothing of the hotkey's key.
TEST_F(ListenerGnomeTest, HeldUpItTypesEachPressOnceWhenItGoesOn) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    ::kill(listener->pid(), SIGSTOP);
    keys(kHotkey);
    keys(tap(kB));
    ASSERT_TRUE(fieldReads("b")) << said(*listener);
    keys(kHotkey);
    keys(tap(kA));
    ASSERT_TRUE(fieldReads("ba")) << said(*listener);
    ::kill(listener->pid(), SIGCONT);
    EXPECT_TRUE(fieldReads("ba" + sharpS(2))) << said(*listener);
    keys(kHotkey);
    EXPECT_TRUE(fieldReads("ba" + sharpS(3))) << said(*listener);
}

// Texts asked for one right after the other, as the presses of a listener that was held up come,
// all arrive, in order: GNOME Shell hands a text to the window only with the input method's next
// "done", which it sends once for all that came before it, and a window keeps the last text of
// those alone.
TEST_F(ListenerGnomeTest, TextsTypedOneRightAfterTheOtherAllArrive) {
    const std::vector<std::vector<std::string>> askedFor = {{"x", "y", "z"}, {"\u00DF", "\u00DF"}};
    for (const std::vector<std::string>& pieces : askedFor) {
        std::string texts;
        for (const std::string& piece : pieces) {
            texts += piece;
        }
        SCOPED_TRACE(texts);
        const std::string before = fieldText();
        std::vector<std::string> command = {"/usr/bin/python3",
                                            ZELVAR_GNOME_TEST_DIR "/type_at_once.py"};
        command.insert(command.end(), pieces.begin(), pieces.end());
        auto typer = session_.start(command, session_.home());
        ASSERT_EQ(typer->waitForExit(20s), std::optional<int>(0))
            << typer->output() << typer->errors();
        EXPECT_TRUE(fieldReads(before + texts)) << field_->output() << session_.shell().errors();
    }
}

TEST_F(ListenerGnomeTest, TheKeyTappedAgainWithTheModifiersHeldTypesAgain) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    keys({press(kCtrl), press(kAlt)});
    for (int tapCount = 1; tapCount <= 3; ++tapCount) {
        keys(tap(kS));
        ASSERT_TRUE(fieldReads(sharpS(tapCount))) << said(*listener);
    }
    keys({release(kAlt), release(kCtrl)});
    keys(tap(kB));
    EXPECT_TRUE(fieldReads(sharpS(3) + "b")) << field_->output();
}

// A newer listener of the same hotkey takes it over: the older one ends with status 0, and each
// press types one ß.
TEST_F(ListenerGnomeTest, ANewerListenerTakesTheHotkeyOver) {
    const auto older = startListener("ctrl + alt + s", session_.stateFolder("older"));
    const auto folder = session_.stateFolder("newer");
    const auto newer = startListener("ctrl + alt + s", folder);
    EXPECT_EQ(older->waitForExit(20s), std::optional<int>(0)) << older->errors();
    keys(kHotkey);
    ASSERT_TRUE(fieldReads("\u00DF")) << field_->output() << newer->errors();
    keys(tap(kB));
    EXPECT_TRUE(
        fieldReads("\u00DF"
                   "b"))
        << field_->output();
    EXPECT_TRUE(newer->running()) << newer->errors();
}

// An X11 window takes keys only through XWayland: there the listener types as on X11, with the
// hotkey's modifiers let go around the ß and held again after it.
class ListenerGnomeX11Window : public ListenerGnomeTest {
protected:
    ListenerGnomeX11Window() : ListenerGnomeTest(kOurExtensions, true) {}
};

TEST_F(ListenerGnomeX11Window, TheSharpSGoesInBetweenTheLetters) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    keys(tap(kA));
    ASSERT_TRUE(fieldReads("a")) << field_->output();
    keys({press(kCtrl), press(kAlt)});
    keys(tap(kS));
    ASSERT_TRUE(fieldReads("a\u00DF")) << said(*listener);
    keys(tap(kS));
    ASSERT_TRUE(fieldReads("a" + sharpS(2))) << said(*listener);
    keys({release(kAlt), release(kCtrl)});
    keys(tap(kB));
    EXPECT_TRUE(fieldReads("a" + sharpS(2) + "b")) << field_->output();
    EXPECT_EQ(listener->errors().find(state::kNoShellFieldRemark), std::string::npos)
        << listener->errors();
}

// The extension lies where GNOME finds it, but is not turned on: the start ends with status 3 and
// says how to turn it on, in the words the window shows.
class ListenerGnomeWithoutTheExtension : public ListenerGnomeTest {
protected:
    ListenerGnomeWithoutTheExtension() : ListenerGnomeTest(kFocusExtensions) {}
};

TEST_F(ListenerGnomeWithoutTheExtension, TheStartSaysHowToTurnItOn) {
    const auto folder = session_.stateFolder("state");
    const auto listener = startListener("ctrl + alt + s", folder, false);
    EXPECT_EQ(listener->waitForExit(20s), std::optional<int>(3));
    // The form this GNOME loads: the legacy one before GNOME 45.
    const std::string uuid =
        session_.shellMajorVersion() < 45 ? "hotkey-legacy@zelvar.org" : "hotkey@zelvar.org";
    EXPECT_EQ(countLines(listener->errors(), "quorvel: " + state::gnomeExtensionOffRemark(uuid)), 1)
        << listener->errors();
    EXPECT_FALSE(readFileIfPresent(folder / "assets" / "PID.txt").has_value());
}

struct RefusedHotkey {
    const char* name;
    const char* hotkey;
    const char* line;
};

class ListenerGnomeRefusals : public ListenerGnomeTest,
                              public ::testing::WithParamInterface<RefusedHotkey> {};

// Hotkeys GNOME's accelerators cannot name end the start with status 4 and why; the running
// listener and the state files stay as they were.
TEST_P(ListenerGnomeRefusals, EndTheStartAndChangeNothing) {
    const auto folder = session_.stateFolder("state");
    const auto running = startListener("ctrl + alt + s", folder);
    const auto pidBefore = readFileIfPresent(folder / "assets" / "PID.txt");
    const auto refused = startListener(GetParam().hotkey, folder, false);
    EXPECT_EQ(refused->waitForExit(20s), std::optional<int>(4));
    EXPECT_NE(refused->errors().find(GetParam().line), std::string::npos) << refused->errors();
    EXPECT_EQ(readFileIfPresent(folder / "assets" / "PID.txt"), pidBefore);
    EXPECT_EQ(readFileIfPresent(folder / "assets" / "currentHotkey.txt"),
              std::optional<std::string>("ctrl + alt + s"));
    keys(kHotkey);
    EXPECT_TRUE(fieldReads("\u00DF")) << field_->output() << running->errors();
}

INSTANTIATE_TEST_SUITE_P(
    Hotkeys, ListenerGnomeRefusals,
    ::testing::Values(RefusedHotkey{"ModifiersAlone", "ctrl + alt", "not modifiers alone"},
                      RefusedHotkey{"TwoKeys", "ctrl + a + b", "not two keys besides them"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvar::testing
