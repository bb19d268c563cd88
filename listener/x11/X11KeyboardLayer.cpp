#include "X11KeyboardLayer.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "PlatformKeyboard.h"
#include "X11KeySymbols.h"
#include "X11KeyboardMap.h"
#include "X11PressedKeys.h"

namespace zelvar::listener {
namespace {

int onConnectionLost(Display*) {
    std::fputs("quorvel: lost the connection to the X display\n", stderr);
    std::_Exit(kDisplayLost);
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

std::unique_ptr<KeyboardLayer> makePlatformKeyboard(std::u32string typedCharacters,
                                                    std::ostream& diagnostics) {
    return std::make_unique<X11KeyboardLayer>(std::move(typedCharacters), diagnostics);
}

X11KeyboardLayer::X11KeyboardLayer(std::u32string typedCharacters, std::ostream& diagnostics)
    : typedCharacters_(std::move(typedCharacters)), diagnostics_(diagnostics) {}

X11KeyboardLayer::~X11KeyboardLayer() {
    if (display_ != nullptr) {
        grabs_.reset();
        handover_.reset();
        typer_.reset();
        XCloseDisplay(display_);
    }
}

void X11KeyboardLayer::connect() {
    XSetIOErrorHandler(onConnectionLost);
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        throw ListenerFailure(kDisplayUnavailable,
                              "cannot open the X display " + quoted(XDisplayName(nullptr)));
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
        throw ListenerFailure(kDisplayUnavailable,
                              "the X display has no XTEST extension, which typing needs");
    }
    int opcode = 0;
    major = XkbMajorVersion;
    minor = XkbMinorVersion;
    if (XkbQueryExtension(display_, &opcode, &xkbEventBase_, &errorBase, &major, &minor)) {
        const unsigned long changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display_, XkbUseCoreKbd, changes, changes);
        // Auto-repeat then sends no releases between repeats, so one held press stays one press.
        Bool detectable = False;
        XkbSetDetectableAutoRepeat(display_, True, &detectable);
    } else {
        xkbEventBase_ = -1;
    }
    root_ = DefaultRootWindow(display_);
    grabs_ = std::make_unique<X11HotkeyGrabs>(display_, root_);
    handover_ = std::make_unique<X11ListenerHandover>(display_);
    typer_ = std::make_unique<X11CharacterTyper>(display_, typedCharacters_);
}

bool X11KeyboardLayer::isKeyboardChange(XEvent& event) const {
    if (event.type == MappingNotify) {
        return event.xmapping.request != MappingPointer;
    }
    if (xkbEventBase_ >= 0 && event.type == xkbEventBase_) {
        const int kind = reinterpret_cast<XkbAnyEvent&>(event).xkb_type;
        return kind == XkbNewKeyboardNotify || kind == XkbMapNotify;
    }
    return false;
}

void X11KeyboardLayer::drainKeyboardChanges() {
    XSync(display_, False);
    XEvent event;
    for (int i = XPending(display_); i > 0; --i) {
        XPeekEvent(display_, &event);
        if (!isKeyboardChange(event)) {
            break;
        }
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        }
    }
}

void X11KeyboardLayer::rearmAfter(XEvent& change) {
    if (change.type == MappingNotify) {
        XRefreshKeyboardMapping(&change.xmapping);
    }
    arm(false);
}

void X11KeyboardLayer::arm(bool firstTime) {
    if (handedOver_) {
        return;
    }
    X11KeyboardMap map;
    // Giving a character a key changes the mapping, which notifies us too: settle first.
    for (int round = 0; round < 4; ++round) {
        drainKeyboardChanges();
        map = X11KeyboardMap::read(display_);
        if (!typer_->prepare(map)) {
            break;
        }
    }
    masks_ = X11ModifierMasks::read(display_);

    std::vector<X11HotkeyGrabs::Grab> grabs;
    heldKeycodes_.assign(triggers_.size(), {});
    bool anyHeldKeys = false;
    for (std::size_t index = 0; index < triggers_.size(); ++index) {
        const HotkeyTrigger& trigger = triggers_[index];
        const auto locations = map.locate(keysymsForKey(trigger.key));
        if (locations.empty() && firstTime) {
            throw ListenerFailure(kUnknownKeyName, "hotkey " + quoted(hotkey_) + ": no key types " +
                                                       quoted(state::keyName(trigger.key)) +
                                                       " on the current keyboard layout");
        }
        unsigned modifiers = 0;
        for (const state::ModifierKey modifier : trigger.modifiers) {
            modifiers |= masks_.maskOf(modifier);
        }
        for (const auto& location : locations) {
            grabs.push_back(
                {location.keycode, modifiers | (location.needsShift ? ShiftMask : 0u), index});
        }
        for (const HotkeyTrigger::HeldKey& held : trigger.held) {
            HeldKeycodes keycodes{{}, held.count};
            for (const auto& location : map.locate(keysymsForKey(held.key))) {
                keycodes.keycodes.push_back(location.keycode);
            }
            heldKeycodes_[index].push_back(std::move(keycodes));
            anyHeldKeys = true;
        }
    }
    bool grabbed = grabs_->grab(grabs, masks_.locks, anyHeldKeys);
    if (!grabbed && firstTime &&
        handover_->askPreviousListenerToRelease(std::chrono::milliseconds(2000))) {
        grabbed = grabs_->grab(grabs, masks_.locks, anyHeldKeys);
    }
    if (!grabbed) {
        throw ListenerFailure(
            kHotkeyInUse, "hotkey " + quoted(hotkey_) + " is already in use by another program");
    }
    if (firstTime) {
        diagnostics_ << "Listening for hotkey " << quoted(hotkey_) << std::endl;
    } else {
        diagnostics_ << "Keyboard mapping changed; listening for hotkey " << quoted(hotkey_)
                     << " again" << std::endl;
    }
}

bool X11KeyboardLayer::heldKeysAreDown(std::size_t trigger) const {
    if (heldKeycodes_[trigger].empty()) {
        return true;
    }
    const X11PressedKeys pressed = X11PressedKeys::query(display_);
    for (const HeldKeycodes& held : heldKeycodes_[trigger]) {
        int down = 0;
        for (const KeyCode keycode : held.keycodes) {
            down += pressed.contains(keycode) ? 1 : 0;
        }
        if (down < held.count) {
            return false;
        }
    }
    return true;
}

// The rest of a fired press belongs to the hotkey too: its auto-repeat and its release must not
// reach the focused window.
void X11KeyboardLayer::waitForReleaseOfFiredKey() {
    const KeyCode fired = firedKeycode_;
    firedKeycode_ = 0;
    if (fired == 0 || XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync,
                                    CurrentTime) != GrabSuccess) {
        return;
    }
    // Checked after the grab, so that a release before it cannot be missed.
    if (X11PressedKeys::query(display_).contains(fired)) {
        XEvent event;
        while (true) {
            XNextEvent(display_, &event);
            if (isKeyboardChange(event)) {
                rearmAfter(event);
            } else if (handOverIfAsked(event)) {
                return;
            } else if (event.type == KeyRelease && event.xkey.keycode == fired) {
                break;
            }
        }
    }
    XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
}

bool X11KeyboardLayer::handOverIfAsked(const XEvent& event) {
    if (!handover_->isReleaseRequest(event)) {
        return false;
    }
    grabs_->release();
    XUngrabKeyboard(display_, CurrentTime);
    handover_->confirmRelease(event);
    handedOver_ = true;
    wakeForHandover_ = true;
    return true;
}

void X11KeyboardLayer::waitForHotkey(const std::string& hotkey) {
    if (display_ == nullptr) {
        connect();
    }
    if (!armed_ || hotkey != hotkey_) {
        armed_ = true;
        hotkey_ = hotkey;
        triggers_ = planHotkeyTriggers(parseHotkeyCombination(hotkey));
        arm(true);
    }
    waitForReleaseOfFiredKey();

    XEvent event;
    while (true) {
        // Woken as by a press, the listener reads the PID file, finds the newer id and ends.
        if (wakeForHandover_) {
            wakeForHandover_ = false;
            return;
        }
        XNextEvent(display_, &event);
        if (handOverIfAsked(event)) {
            continue;
        }
        if (isKeyboardChange(event)) {
            rearmAfter(event);
            continue;
        }
        if (event.type != KeyPress) {
            continue;
        }
        const X11HotkeyGrabs::Grab* grab =
            grabs_->match(static_cast<KeyCode>(event.xkey.keycode), event.xkey.state);
        if (grab == nullptr) {
            grabs_->decide(false, event.xkey.time);
            continue;
        }
        const bool complete = heldKeysAreDown(grab->trigger);
        grabs_->decide(complete, event.xkey.time);
        if (complete) {
            // Typing goes through XTest, whose keys would come back to us while we hold the
            // keyboard.
            XUngrabKeyboard(display_, CurrentTime);
            XFlush(display_);
            firedKeycode_ = static_cast<KeyCode>(event.xkey.keycode);
            return;
        }
    }
}

void X11KeyboardLayer::typeText(std::u32string_view text) {
    if (handedOver_) {
        return;  // woken by the hand-over, not by a press: there is nothing to type for
    }
    if (display_ == nullptr) {
        connect();
        typer_->prepare(X11KeyboardMap::read(display_));
        masks_ = X11ModifierMasks::read(display_);
    }
    typer_->type(text, masks_);
}

}  // namespace zelvar::listener
