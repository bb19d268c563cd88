#pragma once

#include <X11/Xlib.h>

#include "X11PhysicalKeyboard.h"

namespace zelvar::listener {

// While the user's keyboards are held apart, every key of theirs reaches the window through us,
// pressed through XTest, and its repeats are the user's keyboard's: they come to us and go on. The
// core keyboard then repeats nothing of its own; otherwise a listener held up by a busy machine
// would leave a tapped key down long enough for the server to repeat it. (The server repeats
// with the controls of the core keyboard, which takes those of the keyboard that sent its last
// key; changed there, they reach XTest's keyboard too, but not the user's: held apart, they are
// not the core keyboard's.)
class X11CoreKeyboardRepeat {
public:
    X11CoreKeyboardRepeat(Display* display, const X11PhysicalKeyboard& keyboards)
        : display_(display), keyboards_(keyboards) {}

    // With the user's keyboards held apart: the core keyboard stops repeating, until resume().
    void pause();
    // It repeats again as the user's keyboard does.
    void resume();

private:
    Display* display_;
    const X11PhysicalKeyboard& keyboards_;
    bool paused_ = false;
    bool repeatsAfter_ = true;  // as the user's keyboard did when paused
};

}  // namespace zelvar::listener
