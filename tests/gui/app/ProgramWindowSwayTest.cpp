// The program on Qt's Wayland platform in a headless sway session, used by keyboard as a user
// there would: its window, recording, start and stop, and the ß in another window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "ChildProgram.h"
#include "Eventually.h"
#include "HeadlessSway.h"
#include "TextLines.h"
#include "WaylandTestKeyboard.h"
#include "WevReceiver.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;
using namespace key_code;

// A window in sway's tree: the first node whose app_id is `appId`.
std::optional<nlohmann::json> findWindow(const nlohmann::json& node, const std::string& appId) {
    if (node.value("app_id", nlohmann::json()).is_string() && node["app_id"] == appId) {
        return node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (node.contains(children)) {
            for (const auto& child : node[children]) {
                if (auto found = findWindow(child, appId)) {
                    return found;
                }
            }
        }
    }
    return std::nullopt;
}

class ProgramWindowSwayTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = session_.stateFolder("state");
        session_.writeUserFile(folder_ / "assets" / "newuser.txt", "false");
        program_ = session_.start({ZELVAR_GUI_PATH}, folder_, {"QT_QPA_PLATFORM=wayland"});
        ASSERT_TRUE(eventually([&] { return window().has_value(); }, 15s))
            << program_->output() << program_->errors();
    }

    std::optional<nlohmann::json> window() const {
        const auto tree = nlohmann::json::parse(
            session_.output({"/usr/bin/swaymsg", "-r", "-t", "get_tree"}), nullptr, false);
        return tree.is_discarded() ? std::nullopt : findWindow(tree, "zelvarhotkey");
    }

    void focus(const std::string& appId) {
        session_.run({"/usr/bin/swaymsg", "[app_id=\"" + appId + "\"] focus"});
        std::this_thread::sleep_for(200ms);
    }

    void tap(int code) {
        keys_.pressTogether({code});
        std::this_thread::sleep_for(100ms);
    }

    void shiftTab() {
        keys_.pressTogether({42, kTab});  // left shift
        std::this_thread::sleep_for(100ms);
    }

    std::optional<std::string> hotkeyFile() const {
        return readFileIfPresent(folder_ / "assets" / "currentHotkey.txt");
    }

    HeadlessSway session_;
    WevReceiver receiver_{session_};
    WaylandTestKeyboard keys_{session_.waylandSocket()};
    std::filesystem::path folder_;
    std::unique_ptr<ChildProgram> program_;
};

TEST_F(ProgramWindowSwayTest, RecordStartTypeInAnotherWindowAndStop) {
    const auto shown = window();
    EXPECT_EQ((*shown)["rect"]["width"], 400) << shown->dump();
    EXPECT_EQ((*shown)["rect"]["height"], 200) << shown->dump();
    EXPECT_EQ((*shown)["type"], "floating_con") << shown->dump();

    // Tab to the hotkey field, Space starts a recording, and the combination is the hotkey.
    tap(kTab);
    tap(kSpace);
    keys_.pressTogether({kLeftCtrl, kLeftAlt, kD});
    EXPECT_TRUE(eventually([&] { return hotkeyFile() == "ctrl + alt + d"; }))
        << hotkeyFile().value_or("(none)");

    // On to the start button past the test field.
    tap(kTab);
    tap(kTab);
    tap(kSpace);
    std::optional<std::string> pid;
    ASSERT_TRUE(eventually(
        [&] {
            pid = readFileIfPresent(folder_ / "assets" / "PID.txt");
            return pid && !pid->empty() && std::filesystem::exists("/proc/" + *pid);
        },
        10s))
        << program_->output() << program_->errors();
    std::this_thread::sleep_for(300ms);

    focus("wev");
    keys_.pressTogether({kLeftCtrl, kLeftAlt, kD});
    EXPECT_TRUE(eventually([&] { return receiver_.pressed("ssharp") == 1; })) << receiver_.output();
    EXPECT_EQ(receiver_.pressed("d"), 0);

    // Recording the running hotkey: sway's binding has its key first, and the listener types ß
    // into the recording. The recording ends and says so; the hotkey stays.
    focus("zelvarhotkey");
    shiftTab();
    shiftTab();
    tap(kSpace);
    keys_.pressTogether({kLeftCtrl, kLeftAlt, kD});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(hotkeyFile(), "ctrl + alt + d");
    EXPECT_TRUE(std::filesystem::exists("/proc/" + *pid));

    // The stop: the focus stayed on the field, and the start/stop button is two on.
    tap(kTab);
    tap(kTab);
    tap(kSpace);
    EXPECT_TRUE(eventually([&] { return !std::filesystem::exists("/proc/" + *pid); }, 10s))
        << readFileBytes("/proc/" + *pid + "/status");
    focus("wev");
    receiver_.clear();
    keys_.pressTogether({kLeftCtrl, kLeftAlt, kD});
    EXPECT_TRUE(eventually([&] { return receiver_.pressed("d") == 1; })) << receiver_.output();
}

}  // namespace
}  // namespace zelvar::testing
