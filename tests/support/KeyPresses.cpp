/*
 * Turns keysym names into Xlib keysyms and hands them, in the caller's order, to one short-lived
 * XTestHands.
 */
#include "KeyPresses.h"

#include <X11/Xlib.h>

#include "XTestHands.h"

namespace zelvar::testing {

void pressKeysTogether(const std::vector<std::string>& keysymNames) {
    std::vector<KeySym> keysyms;
    for (const std::string& name : keysymNames) {
        keysyms.push_back(XStringToKeysym(name.c_str()));
    }
    XTestHands hands;
    hands.pressTogether(keysyms);
}

}  // namespace zelvar::testing
