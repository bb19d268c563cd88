/*
 * Collects the codes of failed X requests in file-wide state, with an XSync before each change of
 * handler so that an error reaches the handler in force when its request was made.
 */
#include "X11ErrorTrap.h"

namespace zelvar::listener {
namespace {

// One trap at a time: the listener is single-threaded.
bool trappedAny = false;
// Indexed by error code, which is one byte, so 256 entries cover every value.
unsigned char trappedCodes[256] = {};

int recordError(Display*, XErrorEvent* event) {
    trappedAny = true;
    trappedCodes[event->error_code] = 1;
    return 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    trappedAny = false;
    for (auto& code : trappedCodes) {
        code = 0;
    }
    previous_ = XSetErrorHandler(recordError);
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
}

bool X11ErrorTrap::syncAndCheck(unsigned char errorCode) {
    XSync(display_, False);
    return errorCode == 0 ? trappedAny : trappedCodes[errorCode] != 0;
}

}  // namespace zelvar::listener
