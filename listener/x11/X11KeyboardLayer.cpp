#include "X11KeyboardLayer.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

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
        releaseKeysPressedForTheUser();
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

    // A key that typing gave a character of its own is not the layout's: a hotkey of that
    // character has no key.
    const auto locate = [&](const state::Key& key) {
        std::vector<PlatformKeyLocation> found;
        for (const auto& location : map.locate(keyPatternFor(key))) {
            if (!typer_->assigned(location.keycode)) {
                found.push_back({location.keycode, location.needsShift});
            }
        }
        return found;
    };
    std::string missingKey;
    for (const HotkeyTrigger& trigger : triggers_) {
        if (locate(trigger.key).empty()) {
            missingKey = state::keyName(trigger.key);
        }
    }
    plan_ = planKeyMatcher(triggers_, locate);
    matcher_.setPlan(plan_);
    std::vector<X11HotkeyGrabs::Grab> grabs;
    decisionNeedsKeys_ = false;
    for (std::size_t index = 0; index < plan_.triggers.size(); ++index) {
        const KeyMatcherPlan::Trigger& trigger = plan_.triggers[index];
        unsigned modifiers = 0;
        for (std::size_t modifier = 0; modifier < KeyMatcherPlan::kModifierCount; ++modifier) {
            if (trigger.modifiers[modifier] > 0) {
                modifiers |= masks_.maskOf(static_cast<state::ModifierKey>(modifier));
            }
            decisionNeedsKeys_ = decisionNeedsKeys_ || trigger.modifiers[modifier] > 1;
        }
        decisionNeedsKeys_ = decisionNeedsKeys_ || !trigger.held.empty();
        for (const PlatformKey key : trigger.keys) {
            grabs.push_back({static_cast<KeyCode>(key), modifiers, index});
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

// The grab matched the press's modifier bits; whether it is the hotkey, starts it, or is the
// user's is the matcher's to say. Only a hotkey that counts keys (both Control keys, or a further
// key held) needs the keys asked for; otherwise the grabbed bits stand for the modifiers.
KeyVerdict X11KeyboardLayer::decidePress(const XKeyEvent& press, std::size_t trigger) {
    std::set<PlatformKey> down;
    if (decisionNeedsKeys_) {
        // The keyboard is frozen at this press: the server's keys are those of its moment.
        const X11PressedKeys pressed = X11PressedKeys::query(display_);
        for (unsigned keycode = 8; keycode < 256; ++keycode) {
            if (keycode != press.keycode && pressed.contains(static_cast<KeyCode>(keycode))) {
                down.insert(keycode);
            }
        }
    } else {
        const KeyMatcherPlan::Trigger& grabbed = plan_.triggers[trigger];
        for (std::size_t modifier = 0; modifier < KeyMatcherPlan::kModifierCount; ++modifier) {
            if (grabbed.modifiers[modifier] > 0 && !plan_.modifierKeys[modifier].empty()) {
                down.insert(plan_.modifierKeys[modifier].front());
            }
        }
    }
    matcher_.resync(down);
    return matcher_.onKey(press.keycode, true).verdict;
}

void X11KeyboardLayer::fire(const XKeyEvent& press) {
    // The keys whose presses the focused window did not see belong to the hotkey until they are
    // let go: their repeats and releases are kept from it.
    firedKeycodes_.clear();
    releasingKeycodes_.clear();
    firedState_ = press.state;
    for (const PlatformKey key : matcher_.swallowed()) {
        firedKeycodes_.push_back(static_cast<KeyCode>(key));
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
bool X11KeyboardLayer::holdBack(const XKeyEvent& press) {
    const auto letThrough = [&] {
        matcher_.dropHeldBack();
        XAllowEvents(display_, ReplayKeyboard, press.time);
        watchRaw(false);
        XFlush(display_);
    };
    if (!physical_.available()) {
        letThrough();
        return false;
    }
    // Raw events from here on; what happened just before is read from the keyboards themselves.
    physical_.watch(true);
    const X11PhysicalKeyboard::Keys held = physical_.held(true);
    if (!held.test(press.keycode)) {
        letThrough();
        return false;
    }
    // Keys the keyboards hold that the server had not taken when it froze were pressed after
    // this one; their raw events came before the watch began.
    std::optional<KeyCode> completing;
    for (unsigned keycode = 8; keycode < 256 && !completing; ++keycode) {
        if (keycode == press.keycode || !held.test(keycode) || matcher_.isDown(keycode)) {
            continue;
        }
        if (matcher_.onKey(keycode, true).verdict != KeyVerdict::Fire) {
            letThrough();
            return false;
        }
        completing = static_cast<KeyCode>(keycode);
    }
    XEvent event;
    while (!completing) {
        XNextEvent(display_, &event);
        if (const auto raw = readRaw(event)) {
            if (raw->pressed && raw->keycode == press.keycode) {
                continue;
            }
            if (matcher_.onKey(raw->keycode, raw->pressed).verdict != KeyVerdict::Fire) {
                letThrough();
                return false;
            }
            completing = raw->keycode;
            break;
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
        if (event.type == KeyPress && keycode == *completing) {
            fire(event.xkey);
            return true;
        }
        XAllowEvents(display_, ReplayKeyboard, event.xkey.time);
        watchRaw(false);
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
    // A modifier we pressed again goes up with the user's key it stands for. Our release would
    // take the key up in the server whoever holds it, so not once the user has pressed it anew.
    if (!key.pressed && !key.injected &&
        std::find(pressedForUser_.begin(), pressedForUser_.end(), key.keycode) !=
            pressedForUser_.end() &&
        !physical_.held().test(key.keycode)) {
        std::erase(pressedForUser_, key.keycode);
        typer_->release({key.keycode});
    }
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
    watchRaw(false);
}

// Raw events wake the listener at every key: they are watched only while a press is handled, or
// while a key we pressed for the user waits for the user's own to go up.
void X11KeyboardLayer::watchRaw(bool needed) {
    physical_.watch(needed || !pressedForUser_.empty());
}

void X11KeyboardLayer::releaseKeysPressedForTheUser() {
    if (!pressedForUser_.empty() && typer_) {
        typer_->release(pressedForUser_);
    }
    pressedForUser_.clear();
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
            if (grab != nullptr && decidePress(event.xkey, grab->trigger) == KeyVerdict::Fire) {
                releasingKeycodes_.clear();
                fire(event.xkey);
                return true;
            }
            matcher_.dropHeldBack();  // the keyboard is ours meanwhile: nothing waits for a key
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
        if (readRaw(event)) {
            if (pressedForUser_.empty() && firedKeycodes_.empty() && releasingKeycodes_.empty()) {
                watchRaw(false);
            }
            continue;
        }
        if (handleHandover(event)) {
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
        switch (decidePress(event.xkey, grab->trigger)) {
            case KeyVerdict::Fire:
                fire(event.xkey);
                return;
            case KeyVerdict::HoldBack:
                if (holdBack(event.xkey)) {
                    return;
                }
                break;
            default:
                grabs_->decide(false, event.xkey.time);
                break;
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
    // Our own keystrokes need no raw events: the server would send them before ß. Typing lets go
    // of every held modifier, those we pressed for the user among them.
    pressedForUser_.clear();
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
    for (const KeyCode keycode : pressedAgain) {
        if (stillHeld.test(keycode)) {
            pressedForUser_.push_back(keycode);
        }
    }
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
