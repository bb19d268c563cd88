#include "X11CoreKeyboardRepeat.h"

#include <X11/XKBlib.h>

#include <optional>

#include "X11ErrorTrap.h"

namespace zelvar::listener {
namespace {

// Whether the keyboard (an XInput device, or XkbUseCoreKbd) repeats held keys; nullopt when it
// cannot be asked (it went away).
std::optional<bool> repeats(Display* display, unsigned keyboard) {
    XkbDescPtr description = XkbAllocKeyboard();
    if (description == nullptr) {
        return std::nullopt;
    }
    description->device_spec = static_cast<unsigned short>(keyboard);
    std::optional<bool> on;
    if (XkbGetControls(display, XkbControlsEnabledMask, description) == Success &&
        description->ctrls != nullptr) {
        on = (description->ctrls->enabled_ctrls & XkbRepeatKeysMask) != 0;
    }
    XkbFreeKeyboard(description, 0, True);
    return on;
}

}  // namespace

void X11CoreKeyboardRepeat::pause() {
    if (paused_) {
        return;
    }
    // Asked of the user's keyboard, which we never change, rather than of the core keyboard,
    // which may still carry the pause of a listener that was killed.
    std::optional<bool> userRepeats;
    if (const std::optional<int> user = keyboards_.userKeyboard()) {
        X11ErrorTrap trap(display_);  // it may have gone away meanwhile
        userRepeats = repeats(display_, static_cast<unsigned>(*user));
    }
    repeatsAfter_ = (userRepeats ? userRepeats : repeats(display_, XkbUseCoreKbd)).value_or(true);
    XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask, 0);
    paused_ = true;
}

void X11CoreKeyboardRepeat::resume() {
    if (!paused_) {
        return;
    }
    XkbChangeEnabledControls(display_, XkbUseCoreKbd, XkbRepeatKeysMask,
                             repeatsAfter_ ? XkbRepeatKeysMask : 0);
    paused_ = false;
}

}  // namespace zelvar::listener
