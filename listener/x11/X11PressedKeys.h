#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zelvar::listener {

// Which keys the server holds down right now.
struct X11PressedKeys {
    char bits[32] = {};

    static X11PressedKeys query(Display* display) {
        X11PressedKeys keys;
        XQueryKeymap(display, keys.bits);
        return keys;
    }

    // The same in two halves, so that other questions can share its round trip.
    static xcb_query_keymap_cookie_t ask(xcb_connection_t* connection) {
        return xcb_query_keymap(connection);
    }
    static X11PressedKeys answer(xcb_connection_t* connection, xcb_query_keymap_cookie_t asked) {
        X11PressedKeys keys;
        if (xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, asked, nullptr)) {
            std::memcpy(keys.bits, reply->keys, sizeof keys.bits);
            std::free(reply);
        }
        return keys;
    }

    bool contains(KeyCode keycode) const { return (bits[keycode / 8] & (1 << (keycode % 8))) != 0; }
};

}  // namespace zelvar::listener
