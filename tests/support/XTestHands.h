#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>

#include <string>
#include <vector>

namespace zelvar::testing {

// The user's hands: key presses through XTest, on XTest's own keyboard or, as a person's, on the
// display's own keyboard device ("Xvfb keyboard"), whose keys the server takes as a real
// keyboard's: programs that tell the keyboards apart (XInput 2) see them as the user's.
class XTestHands {
public:
    enum class Keyboard { XTest, Display };

    // On $DISPLAY, or on the display of that name. Keys are found by the symbol they carry on
    // that display, or on `namingDisplay` when given (a keyboard of a fixed layout, whatever
    // layout the display has).
    explicit XTestHands(const char* displayName = nullptr, Keyboard keyboard = Keyboard::XTest,
                        const char* namingDisplay = nullptr);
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

    // One key event, sent with the next flush() or sync(): for timing a key from its sending.
    void sendKey(KeyCode keycode, bool down);
    void flush();

private:
    void openKeyboard();

    std::string displayName_;
    Display* display_;
    Display* naming_ = nullptr;  // where keys are found by their symbols, when not display_
    Keyboard keyboard_;
    XDevice* device_ = nullptr;  // the display's keyboard, with Keyboard::Display
};

}  // namespace zelvar::testing
