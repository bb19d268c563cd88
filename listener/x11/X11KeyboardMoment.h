#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include "X11PhysicalKeyboard.h"
#include "X11PressedKeys.h"

namespace zelvar::listener {

// The keyboard at one moment of the server's: the keys it holds and those the user's keyboards
// hold, asked together so that they share one round trip, and the mark that tells the key events
// the server had handled by then from later ones.
class X11KeyboardMoment {
public:
    // Sends the questions. Requests sent before it (a grab, the keys at a press) are answered
    // within the same round trip.
    static X11KeyboardMoment ask(xcb_connection_t* connection, X11PhysicalKeyboard& physical);
    // Waits for the answers.
    void answer();

    // Whether the server handled this event before the moment. (An event carries the number of
    // the last request the server had handled when it made it.)
    bool after(const XEvent& event) const {
        return static_cast<int>(static_cast<unsigned>(event.xany.serial) - sequence_) >= 0;
    }

    // The first request of the moment: the events made before it are the moment's past.
    unsigned sequence() const { return sequence_; }
    const X11PressedKeys& serverKeys() const { return serverKeys_; }
    const X11PhysicalKeyboard::Keys& heldKeys() const { return heldKeys_; }

private:
    xcb_connection_t* connection_ = nullptr;
    X11PhysicalKeyboard* physical_ = nullptr;
    xcb_query_keymap_cookie_t serverQuestion_{};
    X11PhysicalKeyboard::Question heldQuestion_;
    unsigned sequence_ = 0;
    X11PressedKeys serverKeys_;
    X11PhysicalKeyboard::Keys heldKeys_;
};

}  // namespace zelvar::listener
