#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace zelvar::testing {

// The user's hands: physical key presses through XTest.
class XTestHands {
public:
    // On $DISPLAY, or on the display of that name.
    explicit XTestHands(const char* displayName = nullptr);
    ~XTestHands();
    XTestHands(const XTestHands&) = delete;
    XTestHands& operator=(const XTestHands&) = delete;

    // Presses the keys carrying these keysyms in order, then releases them in reverse order.
    void pressTogether(const std::vector<KeySym>& keysyms);

    void press(KeySym keysym);
    void release(KeySym keysym);

    // Toggles a lock key (Caps Lock, Num Lock) with one press and release.
    void tap(KeySym keysym);

    KeyCode keycodeOf(KeySym keysym) const;

    // The pointer, moved to a point of the screen; and its buttons (1 is the primary one).
    void movePointer(int x, int y);
    // Moves in small steps, as a hand does, so that programs see the way in between.
    void slidePointer(int fromX, int fromY, int toX, int toY);
    void pressButton(unsigned button);
    void releaseButton(unsigned button);
    void click(int x, int y);

    // Runs setxkbmap on the display, then reads the new mapping; true when it succeeded.
    bool setLayout(const std::string& layout);

    // Waits until the server has handled everything sent so far.
    void sync();

private:
    std::string displayName_;
    Display* display_;
};

}  // namespace zelvar::testing
