/*
 * Searches a window tree depth first by title, testing each window before its children and
 * stopping at the first match.
 */
#include "WindowTitled.h"

namespace zelvar::testing {

Window findWindowTitled(Display* display, Window under, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) != 0 && name != nullptr) {
        const bool found = title == name;
        XFree(name);
        if (found) {
            return under;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    // XQueryTree lists children from the bottom of the stack up, so among siblings with the same
    // title the lowest wins.
    for (unsigned index = 0; index < count && found == 0; ++index) {
        found = findWindowTitled(display, children[index], title);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace zelvar::testing
