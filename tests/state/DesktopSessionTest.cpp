#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DesktopSession.h"

namespace {

using zelvar::state::isWaylandSession;

struct SessionCase {
    const char* name;
    std::map<std::string, std::string> environment;
    bool wayland;
};

class DesktopSessions : public ::testing::TestWithParam<SessionCase> {};

TEST_P(DesktopSessions, AreToldByTheCompositorsSocketOrTheSessionType) {
    const SessionCase& session = GetParam();
    const auto lookup = [&](const char* name) -> const char* {
        const auto found = session.environment.find(name);
        return found == session.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(isWaylandSession(lookup), session.wayland);
}

const SessionCase kSessions[] = {
    {"X11Alone", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, false},
    {"NothingSaid", {}, false},
    {"XWayland", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
    {"WaylandWithoutX", {{"WAYLAND_DISPLAY", "wayland-1"}}, true},
    {"SessionTypeOnly", {{"XDG_SESSION_TYPE", "wayland"}}, true},
    {"EmptySocketName", {{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}}, false},
    {"TextConsole", {{"XDG_SESSION_TYPE", "tty"}}, false},
};

INSTANTIATE_TEST_SUITE_P(Environments, DesktopSessions, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
