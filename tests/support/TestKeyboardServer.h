#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <vector>

namespace zelvar::testing {

// A user's keyboard for the tests: an X server of their own (Xvfb) whose keys come from its own
// keyboard device ("Xvfb keyboard"), pressed through XTestFakeDeviceKeyEvent, with the server's
// auto-repeat, as a physical keyboard's keys do. XTest's own keyboard there is left to the
// program under test.
class TestKeyboardServer {
public:
    TestKeyboardServer();
    ~TestKeyboardServer();
    TestKeyboardServer(const TestKeyboardServer&) = delete;
    TestKeyboardServer& operator=(const TestKeyboardServer&) = delete;

    // The display's name, for example ":3".
    const char* name() const { return name_.c_str(); }

    // Runs setxkbmap on the display; true when it succeeded.
    bool setLayout(const std::string& layout);

    // Makes keyboard group `group` (0 is the first layout) the active one.
    void lockGroup(unsigned group);

    // Whether the server holds any modifier key down, or has any modifier set.
    bool anyModifierDown();

    // How long the server waits before it repeats a held key, and then between its repeats.
    struct AutoRepeat {
        std::chrono::milliseconds delay;
        std::chrono::milliseconds interval;
    };
    AutoRepeat autoRepeat();

    // The keys that the server's XTest keyboard holds down: keys a program pressed through XTest
    // and did not release.
    std::vector<KeyCode> keysHeldByXTest();

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace zelvar::testing
