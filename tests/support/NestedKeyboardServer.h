#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace zelvar::testing {

// A user's keyboard for the tests: Xephyr nested in the test display. Keys pressed through XTest
// on the outer display into Xephyr's window reach the nested server from its own keyboard device
// ("Xephyr virtual keyboard"), with that server's auto-repeat, as a physical keyboard's keys do;
// XTest on the nested server is left to the program under test. The outer server's own
// auto-repeat is off meanwhile, so that a held key reaches Xephyr as one press.
class NestedKeyboardServer {
public:
    NestedKeyboardServer();
    ~NestedKeyboardServer();
    NestedKeyboardServer(const NestedKeyboardServer&) = delete;
    NestedKeyboardServer& operator=(const NestedKeyboardServer&) = delete;

    // The nested display's name, for example ":3".
    const char* name() const { return name_.c_str(); }

    // Gives Xephyr's window the outer keyboard focus, where the hands' keys then go.
    void focus();

    // Runs setxkbmap on the nested display; true when it succeeded.
    bool setLayout(const std::string& layout);

    // Makes keyboard group `group` (0 is the first layout) the active one.
    void lockGroup(unsigned group);

    // Whether the nested server holds any modifier key down, or has any modifier set.
    bool anyModifierDown();

    // The keys that the nested server's XTest keyboard holds down: keys a program pressed
    // through XTest and did not release.
    std::vector<KeyCode> keysHeldByXTest();

private:
    Display* outer_ = nullptr;
    pid_t pid_ = -1;
    std::string name_;
    Window window_ = 0;
};

}  // namespace zelvar::testing
