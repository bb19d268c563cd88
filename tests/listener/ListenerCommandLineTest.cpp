// The built program, run without a display: what it does before it needs one.
#include <gtest/gtest.h>

#include <chrono>

#include "ChildProgram.h"
#include "StateFolder.h"

namespace zelvar::testing {
namespace {

using namespace std::chrono_literals;

// Each test runs the listener as a child process in its own state folder, with DISPLAY set to a
// display expected not to exist. The exit status tells the failures apart: 1 for a wrong argument
// count, 3 for no display. The state files are read after the exit, since a failed start must
// neither change nor create them.
class ListenerCommandLine : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ListenerCommandLine, WrongArgumentCountsGiveUsageAndStatusOne) {
    StateFolder folder;
    folder.write("PID.txt", "17");
    ChildProgram listener(listenerProgram(), GetParam(), folder.root(), {{"DISPLAY", ":9876"}});
    EXPECT_EQ(listener.waitForExit(5s), 1);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(listener.output().rfind("Usage: ", 0), 0u) << listener.output();
    EXPECT_NE(listener.output().find("<hotkey>"), std::string::npos);
    EXPECT_EQ(folder.read("PID.txt"), "17");
    EXPECT_EQ(folder.read("currentHotkey.txt"), std::nullopt);
}

// No argument, and three: the second is what an unquoted ctrl + a becomes once a shell splits it.
INSTANTIATE_TEST_SUITE_P(Counts, ListenerCommandLine,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"ctrl", "+", "a"}));

TEST(ListenerWithoutDisplay, ReportsTheMissingDisplayAndLeavesTheStateFilesAlone) {
    StateFolder folder;
    folder.write("PID.txt", "17");
    folder.write("currentHotkey.txt", "ctrl + b");
    ChildProgram listener(listenerProgram(), {"ctrl + alt + a"}, folder.root(),
                          {{"DISPLAY", ":9876"}});
    EXPECT_EQ(listener.waitForExit(5s), 3);
    EXPECT_EQ(folder.read("PID.txt"), "17");
    EXPECT_EQ(folder.read("currentHotkey.txt"), "ctrl + b");
    EXPECT_NE(listener.errors().find(":9876"), std::string::npos) << listener.errors();
}

// A Wayland session without XWayland: the same failure, and the reason in its words.
TEST(ListenerWithoutDisplay, InAWaylandSessionSaysItHasNoX11Display) {
    StateFolder folder;
    ChildProgram listener(listenerProgram(), {"ctrl + alt + a"}, folder.root(),
                          {{"DISPLAY", ":9876"}, {"WAYLAND_DISPLAY", "wayland-test"}});
    EXPECT_EQ(listener.waitForExit(5s), 3);
    EXPECT_NE(listener.errors().find("this Wayland session has no X11 display (XWayland)"),
              std::string::npos)
        << listener.errors();
    // Nothing was seeded here, so this shows that a failed start creates no PID file.
    EXPECT_FALSE(folder.read("PID.txt").has_value());
}

}  // namespace
}  // namespace zelvar::testing
