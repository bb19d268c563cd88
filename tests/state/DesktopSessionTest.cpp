/*
 * Checks how a desktop session is recognised from environment variables: Wayland or not, and
 * whether it is sway, GNOME or Plasma. Each case is a small map of variables that the predicates
 * read through a lookup function, so the test process's own environment is not what they are asked
 * about. The expected answer for reachesOnlyX11Windows is not in the table but follows from the
 * other four.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DesktopSession.h"

namespace {

using zelvar::state::isGnomeWaylandSession;
using zelvar::state::isPlasmaWaylandSession;
using zelvar::state::isSwaySession;
using zelvar::state::isWaylandSession;
using zelvar::state::reachesOnlyX11Windows;

struct SessionCase {
    const char* name;
    std::map<std::string, std::string> environment;
    bool wayland;
    // A row that leaves these out expects false for all three, as for X11 or for a Wayland desktop
    // without a layer of its own.
    bool sway = false;
    bool gnome = false;
    bool plasma = false;
};

class DesktopSessions : public ::testing::TestWithParam<SessionCase> {};

TEST_P(DesktopSessions, AreToldByTheCompositorsSocketOrTheSessionType) {
    const SessionCase& session = GetParam();
    // Answers as getenv does, with null for a variable that is not set. The returned pointer
    // belongs to the case's map, so it stays valid throughout the test.
    const auto lookup = [&](const char* name) -> const char* {
        const auto found = session.environment.find(name);
        return found == session.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(isWaylandSession(lookup), session.wayland);
    EXPECT_EQ(isSwaySession(lookup), session.sway);
    EXPECT_EQ(isGnomeWaylandSession(lookup), session.gnome);
    EXPECT_EQ(isPlasmaWaylandSession(lookup), session.plasma);
    // sway's, GNOME's and Plasma's own layers reach every window; other Wayland desktops only
    // through XWayland.
    EXPECT_EQ(reachesOnlyX11Windows(lookup),
              session.wayland && !session.sway && !session.gnome && !session.plasma);
}

// The rows fix some less obvious rules. An empty WAYLAND_DISPLAY or SWAYSOCK counts as not set.
// XDG_CURRENT_DESKTOP is a list separated by colons and is compared by whole names, so
// "ubuntu:GNOME" is GNOME and "GNOME-Classic" is not. Where sway's socket and Plasma's variables
// are both present, sway wins.
const SessionCase kSessions[] = {
    {"X11Alone", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, false},
    {"NothingSaid", {}, false},
    {"XWayland", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
    {"WaylandWithoutX", {{"WAYLAND_DISPLAY", "wayland-1"}}, true},
    {"SessionTypeOnly", {{"XDG_SESSION_TYPE", "wayland"}}, true},
    {"EmptySocketName", {{"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}}, false},
    {"TextConsole", {{"XDG_SESSION_TYPE", "tty"}}, false},
    {"Sway",
     {{"WAYLAND_DISPLAY", "wayland-1"}, {"SWAYSOCK", "/run/user/1000/sway-ipc.1000.7.sock"}},
     true,
     true},
    {"SwaySocketEmpty", {{"WAYLAND_DISPLAY", "wayland-1"}, {"SWAYSOCK", ""}}, true, false},
    {"Gnome",
     {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
     true,
     false,
     true},
    {"UbuntusGnome",
     {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
     true,
     false,
     true},
    {"GnomeOnX11", {{"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, false},
    {"AnotherNameWithGnomeInIt",
     {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME-Classic"}},
     true},
    {"Plasma6",
     {{"WAYLAND_DISPLAY", "wayland-0"},
      {"XDG_CURRENT_DESKTOP", "KDE"},
      {"KDE_SESSION_VERSION", "6"}},
     true,
     false,
     false,
     true},
    // Plasma 5's portal binds nothing for a program: XWayland, as elsewhere.
    {"Plasma5",
     {{"WAYLAND_DISPLAY", "wayland-0"},
      {"XDG_CURRENT_DESKTOP", "KDE"},
      {"KDE_SESSION_VERSION", "5"}},
     true},
    {"PlasmaWithoutItsVersion",
     {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
     true},
    {"PlasmaOnX11",
     {{"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", "6"}},
     false},
    {"PlasmaUnderSway",
     {{"WAYLAND_DISPLAY", "wayland-1"},
      {"SWAYSOCK", "/run/user/1000/sway-ipc.1000.7.sock"},
      {"XDG_CURRENT_DESKTOP", "KDE"},
      {"KDE_SESSION_VERSION", "6"}},
     true,
     true},
    {"AnotherDesktop",
     {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "Hyprland"}},
     true},
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Environments, DesktopSessions, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
