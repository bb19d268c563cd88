#include "X11KeyboardLayer.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "PlatformKeyboard.h"
#include "ReportText.h"
#include "X11KeySymbols.h"
#include "X11KeyboardMap.h"
#include "X11PressedKeys.h"

namespace zelvar::listener {
namespace {

int onConnectionLost(Display*) {
    std::fputs("quorvel: lost the connection to the X display\n", stderr);
    std::_Exit(kDisplayLost);
}

}  // namespace

std::unique_ptr<KeyboardLayer> makePlatformKeyboard(std::u32string typedCharacters,
                                                    ReportLines& diagnostics,
                                                    ReportLines& reports) {
    return std::make_unique<X11KeyboardLayer>(std::move(typedCharacters), diagnostics, reports);
}

X11KeyboardLayer::X11KeyboardLayer(std::u32string typedCharacters, ReportLines& diagnostics,
                                   ReportLines& reports)
    : typedCharacters_(std::move(typedCharacters)), diagnostics_(diagnostics), reports_(reports) {}

X11KeyboardLayer::~X11KeyboardLayer() {
    if (display_ != nullptr) {
        grabs_.reset();
        handover_.reset();
        typer_.reset();
        physical_.stop();
        XCloseDisplay(display_);
    }
}

void X11KeyboardLayer::connect() {
    XSetIOErrorHandler(onConnectionLost);
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        throw ListenerFailure(kDisplayUnavailable, "cannot open the X display " +
                                                       quotedForReport(XDisplayName(nullptr)));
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
    physical_.start(display_);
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
    arm(Arming::AfterKeyboardChange);
}

void X11KeyboardLayer::arm(Arming why) {
    // Lent keys are the borrower's until it has taken over or ended.
    if (handedOver_ || handover_->isLent()) {
        return;
    }
    const bool firstTime = why == Arming::First;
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
    std::string missingKey;
    for (std::size_t index = 0; index < triggers_.size(); ++index) {
        const HotkeyTrigger& trigger = triggers_[index];
        const auto locations = map.locate(keyPatternFor(trigger.key));
        if (locations.empty()) {
            missingKey = state::keyName(trigger.key);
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
            HeldKeycodes keycodes{
                {}, held.count, std::holds_alternative<state::ModifierKey>(held.key)};
            for (const auto& location : map.locate(keyPatternFor(held.key))) {
                keycodes.keycodes.push_back(location.keycode);
            }
            heldKeycodes_[index].push_back(std::move(keycodes));
        }
    }
    if (!missingKey.empty()) {
        const std::string problem = "hotkey " + quotedForReport(hotkey_) + ": no key types " +
                                    quotedForReport(missingKey) + " on the current keyboard layout";
        if (firstTime) {
            throw ListenerFailure(kUnknownKeyName, problem);
        }
        grabs_->release();
        if (!keysMissing_) {
            reports_.line("quorvel: " + problem + "; waiting for a layout that has it");
        }
        keysMissing_ = true;
        return;
    }
    // The server tells every switch between keyboards that differ in anything (XTest's and the
    // user's, after each ß) as a keyboard change: grabbing anew then would open a moment in which
    // the hotkey reaches the focused window.
    if (why == Arming::AfterKeyboardChange && !keysMissing_ && grabs_->holds(grabs, masks_.locks)) {
        return;
    }
    // Synchronous: events after a press wait in the server until we have decided about it, so
    // that nothing typed meanwhile is lost or reordered.
    bool grabbed = grabs_->grab(grabs, masks_.locks);
    if (!grabbed && firstTime &&
        handover_->borrowFromCurrentListener(std::chrono::milliseconds(2000))) {
        grabbed = grabs_->grab(grabs, masks_.locks);
    }
    if (!grabbed) {
        throw hotkeyInUseFailure(hotkey_);
    }
    const bool wasMissing = keysMissing_;
    keysMissing_ = false;
    if (why == Arming::AfterKeyboardChange || wasMissing) {
        diagnostics_.line("Keyboard mapping changed; listening for hotkey " +
                          quotedForReport(hotkey_) + " again");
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

bool X11KeyboardLayer::isHeldKeyOf(std::size_t trigger, KeyCode keycode) const {
    for (const HeldKeycodes& held : heldKeycodes_[trigger]) {
        if (std::find(held.keycodes.begin(), held.keycodes.end(), keycode) != held.keycodes.end()) {
            return true;
        }
    }
    return false;
}

void X11KeyboardLayer::fire(const XKeyEvent& press, std::size_t trigger) {
    // The keys of the combination that are no modifiers belong to the hotkey until they are let
    // go: their repeats and releases are kept from the focused window.
    firedKeycodes_.clear();
    releasingKeycodes_.clear();
    firedState_ = press.state;
    if (!std::holds_alternative<state::ModifierKey>(triggers_[trigger].key)) {
        firedKeycodes_.push_back(static_cast<KeyCode>(press.keycode));
    }
    const auto& heldKeys = heldKeycodes_[trigger];
    // Asked only when other keys were held with it: the press is on the way to ß.
    if (std::any_of(heldKeys.begin(), heldKeys.end(),
                    [](const HeldKeycodes& held) { return !held.isModifier; })) {
        const X11PressedKeys pressed = X11PressedKeys::query(display_);
        for (const HeldKeycodes& held : heldKeys) {
            for (const KeyCode keycode : held.keycodes) {
                if (!held.isModifier && pressed.contains(keycode)) {
                    firedKeycodes_.push_back(keycode);
                }
            }
        }
    }
    // From here on the fired keys' releases, and any new press of them, come in order (the keys
    // held up by the grab's freeze come right at its end).
    physical_.watch(true);
    // Typing goes through XTest, whose keys would come back to us while we hold the keyboard. The
    // ungrab goes out with the keystrokes (or the connection's end), in one message.
    XUngrabKeyboard(display_, CurrentTime);
}

// A press that needs another key first is held back: the keyboard stays frozen on it until the
// next key event from any keyboard says whether the combination completes. Returns true when it
// fired; otherwise the press has gone on to the focused window, ahead of the key that followed.
bool X11KeyboardLayer::holdBack(const XKeyEvent& press, std::size_t trigger) {
    if (!physical_.available()) {
        grabs_->decide(false, press.time);
        return false;
    }
    const auto letThrough = [&] {
        XAllowEvents(display_, ReplayKeyboard, press.time);
        physical_.watch(false);
        XFlush(display_);
    };
    // Raw events from here on; what happened just before is read from the keyboards themselves.
    physical_.watch(true);
    const X11PhysicalKeyboard::Keys held = physical_.held(true);
    if (!held.test(press.keycode)) {
        letThrough();
        return false;
    }
    bool completing = false;
    for (const HeldKeycodes& other : heldKeycodes_[trigger]) {
        for (const KeyCode keycode : other.keycodes) {
            completing = completing || (keycode != press.keycode && held.test(keycode));
        }
    }
    XEvent event;
    while (!completing) {
        XNextEvent(display_, &event);
        const auto raw = readRaw(event);
        if (raw) {
            if (raw->pressed && raw->keycode != press.keycode &&
                isHeldKeyOf(trigger, raw->keycode)) {
                completing = true;
                break;
            }
            letThrough();
            return false;
        }
        if (handover_->isLendRequest(event) || isKeyboardChange(event)) {
            letThrough();
            if (!lendIfAsked(event)) {
                rearmAfter(event);
            }
            return false;
        }
    }
    // The combination's next key is on its way: take the frozen events one at a time.
    XAllowEvents(display_, SyncKeyboard, CurrentTime);
    while (true) {
        XNextEvent(display_, &event);
        if (readRaw(event) || (event.type != KeyPress && event.type != KeyRelease)) {
            continue;
        }
        const auto keycode = static_cast<KeyCode>(event.xkey.keycode);
        if (event.type == KeyPress && keycode == press.keycode) {
            XAllowEvents(display_, SyncKeyboard, CurrentTime);  // the held-back key's repeat
            continue;
        }
        const X11HotkeyGrabs::Grab* grab =
            event.type == KeyPress ? grabs_->match(keycode, event.xkey.state) : nullptr;
        if (grab != nullptr && heldKeysAreDown(grab->trigger)) {
            fire(event.xkey, grab->trigger);
            return true;
        }
        XAllowEvents(display_, ReplayKeyboard, event.xkey.time);
        physical_.watch(false);
        XFlush(display_);
        return false;
    }
}

std::optional<X11PhysicalKeyboard::RawKey> X11KeyboardLayer::readRaw(XEvent& event) {
    const auto key = physical_.handle(event);
    if (key) {
        noteRaw(*key);
    }
    return key;
}

void X11KeyboardLayer::catchUpRaw() {
    const bool synced = repliedSinceTyping_;
    repliedSinceTyping_ = false;
    for (const auto& key : physical_.catchUp(synced)) {
        noteRaw(key);
    }
}

// Raw events come in the server's order, so they tell a fired key's release (and a new press
// after it) apart from its auto-repeat, which sends no raw event.
void X11KeyboardLayer::noteRaw(const X11PhysicalKeyboard::RawKey& key) {
    const auto fired = std::find(firedKeycodes_.begin(), firedKeycodes_.end(), key.keycode);
    const auto releasing =
        std::find(releasingKeycodes_.begin(), releasingKeycodes_.end(), key.keycode);
    if (!key.pressed && fired != firedKeycodes_.end()) {
        firedKeycodes_.erase(fired);
        releasingKeycodes_.push_back(key.keycode);
    } else if (key.pressed && releasing != releasingKeycodes_.end()) {
        releasingKeycodes_.erase(releasing);  // let go and pressed anew: a press of its own
    }
}

void X11KeyboardLayer::stopKeepingFiredKeys() {
    firedKeycodes_.clear();
    releasingKeycodes_.clear();
    physical_.watch(false);
}

bool X11KeyboardLayer::grabWhileFiredKeysAreDown() {
    if (XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeSync, CurrentTime) !=
        GrabSuccess) {
        return false;
    }
    // A key that is up now was released before the grab, to the focused window.
    const X11PressedKeys pressed = X11PressedKeys::query(display_);
    const auto isUp = [&](KeyCode keycode) { return !pressed.contains(keycode); };
    std::erase_if(firedKeycodes_, isUp);
    std::erase_if(releasingKeycodes_, isUp);
    if (firedKeycodes_.empty() && releasingKeycodes_.empty()) {
        XUngrabKeyboard(display_, CurrentTime);
        XFlush(display_);
        return false;
    }
    XAllowEvents(display_, SyncKeyboard, CurrentTime);
    XFlush(display_);
    return true;
}

// The rest of a fired press belongs to the hotkey: its auto-repeat and its release must not reach
// the focused window. Every other key does, as it was pressed: the keyboard is grabbed
// synchronously, and such a key is handed back to the server, which then grabs no more, so we
// grab again right after. Returns true when the hotkey fired again meanwhile.
bool X11KeyboardLayer::keepFiredKeysFromTheApplication() {
    catchUpRaw();
    if (firedKeycodes_.empty() || !grabWhileFiredKeysAreDown()) {
        stopKeepingFiredKeys();
        return false;
    }
    const auto contains = [](const std::vector<KeyCode>& keycodes, KeyCode keycode) {
        return std::find(keycodes.begin(), keycodes.end(), keycode) != keycodes.end();
    };
    XEvent event;
    while (!firedKeycodes_.empty() || !releasingKeycodes_.empty()) {
        XNextEvent(display_, &event);
        if (readRaw(event)) {
            continue;
        }
        if (lendIfAsked(event)) {
            stopKeepingFiredKeys();
            return false;
        }
        if (isKeyboardChange(event)) {
            rearmAfter(event);
            continue;
        }
        if (event.type != KeyPress && event.type != KeyRelease) {
            continue;
        }
        const auto keycode = static_cast<KeyCode>(event.xkey.keycode);
        const bool fired = contains(firedKeycodes_, keycode);
        if (event.type == KeyRelease && (fired || contains(releasingKeycodes_, keycode))) {
            std::erase(firedKeycodes_, keycode);
            std::erase(releasingKeycodes_, keycode);
        } else if (event.type == KeyPress && fired) {
            // its auto-repeat
        } else {
            const X11HotkeyGrabs::Grab* grab =
                event.type == KeyPress ? grabs_->match(keycode, event.xkey.state) : nullptr;
            if (grab != nullptr && heldKeysAreDown(grab->trigger)) {
                releasingKeycodes_.clear();
                fire(event.xkey, grab->trigger);
                return true;
            }
            XAllowEvents(display_, ReplayKeyboard, event.xkey.time);
            XFlush(display_);
            if (!grabWhileFiredKeysAreDown()) {
                stopKeepingFiredKeys();
                return false;
            }
            continue;
        }
        XAllowEvents(display_, SyncKeyboard, CurrentTime);
    }
    XUngrabKeyboard(display_, CurrentTime);
    stopKeepingFiredKeys();
    XFlush(display_);
    return false;
}

// A newer listener asks for our keys: they are its until it has taken over (we then end) or
// ended without (we grab them again).
bool X11KeyboardLayer::lendIfAsked(const XEvent& event) {
    if (!handover_->isLendRequest(event)) {
        return false;
    }
    grabs_->release();
    XUngrabKeyboard(display_, CurrentTime);
    if (!handover_->lend(event)) {
        arm(Arming::AfterLending);
    }
    return true;
}

// Whether `event` belonged to a hand-over: a request to lend, the borrower's taking over, or its
// end.
bool X11KeyboardLayer::handleHandover(const XEvent& event) {
    if (lendIfAsked(event)) {
        return true;
    }
    if (handover_->isTakenOver(event)) {
        handedOver_ = true;
        wakeForHandover_ = true;
        return true;
    }
    if (handover_->isBorrowerGone(event)) {
        arm(Arming::AfterLending);
        return true;
    }
    return false;
}

void X11KeyboardLayer::takeHotkey(const std::string& hotkey) {
    connect();
    hotkey_ = hotkey;
    triggers_ = planHotkeyTriggers(parseHotkeyCombination(hotkey));
    arm(Arming::First);
}

void X11KeyboardLayer::confirmTakeover() {
    handover_->announce();
}

void X11KeyboardLayer::waitForHotkey() {
    if (keepFiredKeysFromTheApplication()) {
        return;
    }

    XEvent event;
    while (true) {
        // Woken as by a press, the listener reads the PID file, finds the newer id and ends.
        if (wakeForHandover_) {
            wakeForHandover_ = false;
            return;
        }
        XNextEvent(display_, &event);
        if (readRaw(event) || handleHandover(event)) {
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
        if (heldKeysAreDown(grab->trigger)) {
            fire(event.xkey, grab->trigger);
            return;
        }
        if (holdBack(event.xkey, grab->trigger)) {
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
    // Our own keystrokes need no raw events: the server would send them before ß.
    physical_.watch(false);
    const std::vector<KeyCode> released = typer_->type(text, masks_, firedState_);
    physical_.watch(true);

    // The modifiers that the user's keyboard still holds go down again, so that the next tap of
    // the hotkey's key is the hotkey again. One let go while we pressed it again is released
    // once more: the server had already taken its release as that of a key that was up.
    const X11PhysicalKeyboard::Keys held = physical_.held();
    repliedSinceTyping_ = physical_.heldAsksServer();
    std::vector<KeyCode> pressedAgain;
    for (const KeyCode keycode : released) {
        if (held.test(keycode)) {
            pressedAgain.push_back(keycode);
        }
    }
    if (pressedAgain.empty()) {
        return;
    }
    typer_->press(pressedAgain, masks_);
    const X11PhysicalKeyboard::Keys stillHeld = physical_.held();
    passOnOwnPresses(pressedAgain);
    std::vector<KeyCode> letGo;
    for (const KeyCode keycode : pressedAgain) {
        if (!stillHeld.test(keycode)) {
            letGo.push_back(keycode);
        }
    }
    typer_->release(letGo);
}

// A modifier pressed again may complete a hotkey of modifiers alone; that press is ours, not the
// user's, and goes on to the focused window.
void X11KeyboardLayer::passOnOwnPresses(const std::vector<KeyCode>& keycodes) {
    const auto isOwnPress = [](Display*, XEvent* event, XPointer argument) -> Bool {
        const auto* keys = reinterpret_cast<const std::vector<KeyCode>*>(argument);
        return event->type == KeyPress &&
               std::find(keys->begin(), keys->end(), event->xkey.keycode) != keys->end();
    };
    XEvent event;
    auto* argument = reinterpret_cast<XPointer>(const_cast<std::vector<KeyCode>*>(&keycodes));
    while (XCheckIfEvent(display_, &event, isOwnPress, argument)) {
        XAllowEvents(display_, ReplayKeyboard, event.xkey.time);
    }
    XFlush(display_);
}

}  // namespace zelvar::listener
