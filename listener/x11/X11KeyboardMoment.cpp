/*
 * Splits a keyboard query into sending and waiting, so the key sets stay empty until answer() has
 * run.
 */
#include "X11KeyboardMoment.h"

namespace zelvar::listener {

X11KeyboardMoment X11KeyboardMoment::ask(xcb_connection_t* connection,
                                         X11PhysicalKeyboard& physical) {
    X11KeyboardMoment moment;
    moment.connection_ = connection;
    moment.physical_ = &physical;
    moment.serverQuestion_ = X11PressedKeys::ask(connection);
    // The keymap question is sent first, so its number marks the start of the moment.
    moment.sequence_ = moment.serverQuestion_.sequence;
    moment.heldQuestion_ = physical.ask();
    // xcb buffers requests; flushing sends them now, not at the wait.
    xcb_flush(connection);
    return moment;
}

void X11KeyboardMoment::answer() {
    serverKeys_ = X11PressedKeys::answer(connection_, serverQuestion_);
    heldKeys_ = physical_->answer(heldQuestion_);
    heldQuestion_.clear();
}

}  // namespace zelvar::listener
