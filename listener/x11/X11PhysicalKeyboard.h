#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <bitset>
#include <optional>
#include <vector>

namespace zelvar::listener {

// What the keyboards themselves hold, told apart from keys injected through XTest (ours, or any
// other program's), and their key events in the order the server handles them. Raw events (XInput
// 2.1: delivered whatever grabs are active) are watched only while a key pressed for the user
// waits for the user's own to go up, so that a waiting listener is not woken by every key of the
// user's; XTest's presses always, which come only when a program types.
class X11PhysicalKeyboard {
public:
    using Keys = std::bitset<256>;

    struct RawKey {
        KeyCode keycode;
        bool pressed;
        bool injected = false;  // from XTest's keyboard, not from one of the user's
        // A key event of a keyboard we hold (grabKeyboards()), not a raw event: the user's key,
        // which reaches no one else.
        bool grabbed = false;
        unsigned state = 0;  // with `grabbed`: the modifiers in effect, as a core event's state
    };

    // The questions of held(), sent and not yet answered.
    using Question = std::vector<xcb_input_query_device_state_cookie_t>;

    // False when the server has no XInput 2.1; then nothing is ever reported as held.
    bool start(Display* display);
    // Before the display connection closes.
    void stop();
    bool available() const { return opcode_ >= 0; }
    // Whether `event` is a key event of a keyboard we hold (not yet read with handle()).
    bool isGrabbedKeyEvent(const XEvent& event) const {
        return opcode_ >= 0 && event.type == GenericEvent && event.xcookie.extension == opcode_ &&
               (event.xcookie.evtype == 2 ||
                event.xcookie.evtype == 3);  // XI_KeyPress, XI_KeyRelease
    }

    // Starts or stops the raw key events of every keyboard. XTest's presses are always watched:
    // they come only when a program types (we, or another), and tell whose a press is.
    void watch(bool on);
    // Whether the core press of `keycode` at `time` came from XTest's keyboard: the server gives
    // a raw event the time of the key event it stands for, and sends it first.
    bool injectedPress(KeyCode keycode, Time time) const;

    // Takes the user's keyboards (every keyboard but XTest's) for this client: their key events
    // come to it alone, as device events, and the core keyboard no longer gets them, so that
    // XTest's keys reach the focused window with none of the user's between. The server keeps
    // the core keyboard's keys as they were; when the keyboards are given back it learns nothing
    // of keys pressed meanwhile. Sent, not waited for.
    void grabKeyboards(Window window);
    // Returns the number of the last request, 0 when none was sent.
    unsigned ungrabKeyboards();
    bool keyboardsGrabbed() const { return !grabbedDevices_.empty(); }

    // The first of the user's keyboards, when there is one.
    std::optional<int> userKeyboard() const;

    // When `event` is a raw key event, that key event.
    std::optional<RawKey> handle(XEvent& event);

    // The keys held now by the user's keyboards, or also by XTest's.
    Keys held(bool alsoInjected = false);
    // The keys held now by XTest's keyboards alone.
    Keys heldByXTest();
    // The same in two halves, so that other questions can share its round trip: ask() sends the
    // question, answer() waits for what the keyboards held when the server took it.
    Question ask(bool alsoInjected = false);
    Keys answer(const Question& question);

private:
    struct Device {
        int id;
        bool injecting;
    };

    void readDevices();
    void selectRawEvents();
    Question askDevices(bool users, bool injectors);

    Display* display_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    int opcode_ = -1;
    std::optional<bool> watching_;  // what the server was last asked for
    std::vector<Device> devices_;
    std::vector<int> grabbedDevices_;
    // The latest presses of XTest's keyboard, oldest first.
    struct InjectedPress {
        KeyCode keycode;
        Time time;
    };
    static constexpr std::size_t kInjectedPressesKept = 32;
    std::vector<InjectedPress> injectedPresses_;
};

}  // namespace zelvar::listener
