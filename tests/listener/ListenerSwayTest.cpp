// The real listener in a headless sway session: wtype's virtual keyboard is the user's hands, wev
// the focused window that shows what arrives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fstream>

#include "ChildProgram.h"
#include "Eventually.h"
#include "HeadlessSway.h"
#include "StateFolder.h"
#include "TextLines.h"
#include "WevReceiver.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kReady = "Listening for hotkey";

class ListenerSwayTest : public ::testing::Test {
protected:
    std::unique_ptr<ChildProgram> startListener(const std::string& hotkey,
                                                const std::filesystem::path& folder,
                                                bool awaitReady = true) {
        auto listener = session_.start({listenerProgram().string(), hotkey}, folder);
        if (awaitReady) {
            EXPECT_TRUE(listener->waitForOutput(kReady, 1, 10s))
                << listener->output() << listener->errors();
        }
        return listener;
    }

    // One press of the hotkey, and the ß it brings (or not) given time to arrive.
    void press(const std::string& key = "s", int holdMs = 0) {
        session_.pressWithCtrlAlt(key, holdMs);
        std::this_thread::sleep_for(300ms);
    }

    static std::optional<std::string> stateFile(const std::filesystem::path& folder,
                                                const std::string& name) {
        return readFileIfPresent(folder / "assets" / name);
    }

    HeadlessSway session_;
    WevReceiver window_{session_};
};

TEST_F(ListenerSwayTest, EachPressTypesOneSharpSAndNothingOfTheHotkeysKey) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    EXPECT_EQ(stateFile(folder, "PID.txt"), std::to_string(listener->pid()));
    EXPECT_EQ(stateFile(folder, "currentHotkey.txt"), "ctrl + alt + s");

    press();
    // Typed while the user still holds ctrl and alt: ß arrives as itself all the same.
    press("s", 400);
    press();
    EXPECT_EQ(window_.pressed("ssharp"), 3) << window_.output();
    EXPECT_EQ(window_.pressed("s"), 0) << window_.output();

    // Another key with the same modifiers is the window's.
    window_.clear();
    press("d");
    EXPECT_EQ(window_.pressed("d"), 1) << window_.output();
    EXPECT_EQ(window_.pressed("ssharp"), 0);
    EXPECT_TRUE(listener->running());
}

// Its own layer is loaded as a module, and the GNOME layer's is not.
TEST_F(ListenerSwayTest, LoadsTheSwayLayerAndNoOther) {
    auto listener = startListener("ctrl + alt + s", session_.stateFolder("state"));
    std::ifstream maps("/proc/" + std::to_string(listener->pid()) + "/maps");
    const std::string mapped(std::istreambuf_iterator<char>(maps), {});
    EXPECT_NE(mapped.find("quorvel-sway.so"), std::string::npos) << mapped;
    EXPECT_EQ(mapped.find("quorvel-gnome.so"), std::string::npos);
    EXPECT_EQ(mapped.find("libsystemd"), std::string::npos);
}

// Held up (SIGSTOP) while the user presses the hotkey and types on: sway has run the bindings
// and passed the other keys on meanwhile. Once it goes on, each press still types one ß, after
// what was typed in between, and nothing of the hotkey's key.
TEST_F(ListenerSwayTest, HeldUpItTypesEachPressOnceWhenItGoesOn) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    ::kill(listener->pid(), SIGSTOP);
    session_.pressWithCtrlAlt("s");
    ASSERT_EQ(session_.run({"/usr/bin/wtype", "x"}), 0);
    session_.pressWithCtrlAlt("s");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(window_.pressed("ssharp"), 0);
    ::kill(listener->pid(), SIGCONT);
    EXPECT_TRUE(eventually([&] { return window_.pressed("ssharp") == 2; })) << window_.output();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(window_.pressedKeys(), (std::vector<std::string>{"x", "ssharp", "ssharp"}))
        << window_.output();
}

class ListenerSwayStop : public ListenerSwayTest, public ::testing::WithParamInterface<int> {};

// Asked to end, or killed as the window's stop ends it: sway keeps no binding of it, which would
// swallow the keys for good.
TEST_P(ListenerSwayStop, GivesTheKeysBackToTheWindows) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    press();
    ASSERT_EQ(window_.pressed("ssharp"), 1) << window_.output();

    ::kill(listener->pid(), GetParam());
    EXPECT_EQ(listener->waitForExit(5s), -GetParam()) << listener->errors();
    window_.clear();
    EXPECT_TRUE(eventually([&] {
        session_.pressWithCtrlAlt("s");
        return window_.pressed("s") > 0;
    })) << "the binding outlived the listener: "
        << window_.output();
    EXPECT_EQ(window_.pressed("ssharp"), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, ListenerSwayStop, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "Terminated" : "Killed");
                         });

struct Handover {
    const char* name;
    const char* newerHotkey;
    bool otherFolder;
};

class ListenerSwayHandover : public ListenerSwayTest,
                             public ::testing::WithParamInterface<Handover> {};

TEST_P(ListenerSwayHandover, TheNewerListenerTypesAndTheOlderEnds) {
    const auto folder = session_.stateFolder("state");
    const auto newerFolder = GetParam().otherFolder ? session_.stateFolder("other") : folder;
    auto older = startListener("ctrl + alt + s", folder);
    auto newer = startListener(GetParam().newerHotkey, newerFolder);

    EXPECT_EQ(older->waitForExit(5s), 0) << older->errors();
    if (GetParam().otherFolder) {
        EXPECT_NE(older->output().find("was taken over by a listener of another state folder"),
                  std::string::npos)
            << older->output();
    }
    EXPECT_EQ(stateFile(newerFolder, "PID.txt"), std::to_string(newer->pid()));
    press();
    EXPECT_EQ(window_.pressed("ssharp"), 1) << window_.output();
    EXPECT_EQ(window_.pressed("s"), 0) << window_.output();

    // The newer one's binding goes with it too: the older one's end left it alone.
    ::kill(newer->pid(), SIGTERM);
    EXPECT_EQ(newer->waitForExit(5s), -SIGTERM);
    window_.clear();
    press();
    EXPECT_EQ(window_.pressed("s"), 1) << window_.output();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListenerSwayHandover,
    ::testing::Values(Handover{"SameText", "ctrl + alt + s", false},
                      Handover{"SameKeysInAnotherOrder", "alt + ctrl + s", false},
                      Handover{"FromAnotherStateFolder", "ctrl + alt + s", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailedStart {
    const char* name;
    const char* hotkey;
    bool readOnlyFolder;
    int status;
};

class ListenerSwayFailedStart : public ListenerSwayTest,
                                public ::testing::WithParamInterface<FailedStart> {};

// A listener that cannot listen changes nothing: the running one keeps its files and its keys,
// even when the newer one had bound them already.
TEST_P(ListenerSwayFailedStart, LeavesTheRunningListenerAsItWas) {
    const auto folder = session_.stateFolder("state");
    auto older = startListener("ctrl + alt + s", folder);
    if (GetParam().readOnlyFolder) {
        ::chmod((folder / "assets").c_str(), 0555);
    }
    auto newer = startListener(GetParam().hotkey, folder, false);
    EXPECT_EQ(newer->waitForExit(10s), GetParam().status) << newer->errors();
    ::chmod((folder / "assets").c_str(), 0755);

    EXPECT_EQ(stateFile(folder, "PID.txt"), std::to_string(older->pid()));
    EXPECT_EQ(stateFile(folder, "currentHotkey.txt"), "ctrl + alt + s");
    std::this_thread::sleep_for(200ms);
    press();
    EXPECT_EQ(window_.pressed("ssharp"), 1) << window_.output();
    EXPECT_EQ(window_.pressed("s"), 0) << window_.output();
    EXPECT_TRUE(older->running()) << older->errors();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListenerSwayFailedStart,
    ::testing::Values(FailedStart{"UnknownKeyName", "ctrl + alt + nosuchkey", false, 4},
                      FailedStart{"StateFilesCannotBeWritten", "ctrl + alt + s", true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListenerSwayTest, WhenSwayEndsTheListenerSaysItLostTheDisplay) {
    const auto folder = session_.stateFolder("state");
    auto listener = startListener("ctrl + alt + s", folder);
    // swaymsg gets no answer from a sway that has gone.
    session_.run({"/usr/bin/swaymsg", "exit"});
    EXPECT_EQ(listener->waitForExit(10s), 7) << listener->errors();
    EXPECT_NE(listener->errors().find("sway has ended"), std::string::npos)
        << "[" << listener->errors() << "]";
}

TEST(ListenerSway, NoSwayAtItsSocketIsNoDisplay) {
    StateFolder folder;
    ChildProgram listener(listenerProgram(), {"ctrl + alt + s"}, folder.root(),
                          {{"SWAYSOCK", "/nonexistent/sway-ipc.sock"}});
    EXPECT_EQ(listener.waitForExit(5s), 3);
    EXPECT_NE(listener.errors().find("cannot connect to sway at \"/nonexistent/sway-ipc.sock\""),
              std::string::npos)
        << listener.errors();
    EXPECT_FALSE(folder.read("PID.txt").has_value());
    EXPECT_FALSE(folder.read("currentHotkey.txt").has_value());
}

}  // namespace
}  // namespace zelvar::testing
