/*
 * Types over a display connection of its own, letting go of the held shifting keys before the text
 * and pressing them again afterwards. The typer works on that connection, so it is created after
 * the display opens and destroyed before it closes.
 */
#include "X11WindowTyper.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <array>
#include <vector>

#include "ListenerFailure.h"
#include "X11KeyboardMap.h"
#include "X11ModifierMasks.h"

namespace zelvar::listener {

X11WindowTyper::X11WindowTyper(const std::string& displayName, std::u32string characters) {
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        throw ListenerFailure(kDisplayUnavailable,
                              "cannot open the X display " + quotedForReport(displayName));
    }
    typer_ = std::make_unique<X11CharacterTyper>(display_, std::move(characters));
    typer_->prepare(X11KeyboardMap::read(display_));
}

X11WindowTyper::~X11WindowTyper() {
    typer_.reset();
    XCloseDisplay(display_);
}

void X11WindowTyper::type(std::u32string_view text) {
    std::array<char, 32> keys{};
    XQueryKeymap(display_, keys.data());
    std::vector<KeyCode> held;
    // Keys on lock bits are not in this list, so a held Caps Lock is not pressed anew, which would
    // toggle it.
    for (const KeyCode keycode : X11ModifierMasks::read(display_).shiftingKeycodes) {
        if ((keys[keycode / 8] & (1 << (keycode % 8))) != 0) {
            held.push_back(keycode);
        }
    }
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    for (const KeyCode keycode : held) {
        typer_->send(keycode, false);
    }
    typer_->typeCharacters(text, (state.locked_mods & LockMask) != 0);
    for (const KeyCode keycode : held) {
        typer_->send(keycode, true);
    }
    // Returns after the server has handled the requests, so none is left in the buffer.
    XSync(display_, False);
}

}  // namespace zelvar::listener
