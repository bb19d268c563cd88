#include "X11KeyboardLayer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#include "DesktopSession.h"
#include "EndSignals.h"
#include "HotkeyCombination.h"
#include "ListenerFailure.h"
#include "ReportText.h"
#include "X11CoreKeyboardRepeat.h"
#include "X11EventQueue.h"
#include "X11KeySymbols.h"
#include "X11KeyboardMap.h"
#include "X11PressedKeys.h"
#include "X11ReplayOutput.h"

namespace zelvar::listener {
namespace {

// How long the user's keyboards stay apart after their last key: longer than the gaps between
// the keys of fast typing, short against a pause.
constexpr std::chrono::milliseconds kHandBackPause{300};

// A device event of the user's keyboards as the key events of the core keyboard come.
XKeyEvent keyEventOf(const X11PhysicalKeyboard::RawKey& key) {
    XKeyEvent event{};
    event.type = key.pressed ? KeyPress : KeyRelease;
    event.keycode = key.keycode;
    event.state = key.state;
    return event;
}

int onConnectionLost(Display*) {
    std::fputs("quorvel: lost the connection to the X display\n", stderr);
    std::_Exit(kDisplayLost);
}

}  // namespace

X11KeyboardLayer::X11KeyboardLayer(std::u32string typedCharacters, ReportLines& diagnostics,
                                   ReportLines& reports)
    : typedCharacters_(std::move(typedCharacters)), diagnostics_(diagnostics), reports_(reports) {}

X11KeyboardLayer::~X11KeyboardLayer() {
    letGoOfTheKeyboard();
}

// Whatever ends the listener, the keyboard is left as the user holds it: what was typed while it
// was ours still reaches the window, and no key stays down for XTest's keyboard (whose keys other
// programs type through).
void X11KeyboardLayer::letGoOfTheKeyboard() {
    if (display_ == nullptr) {
        return;
    }
    // Ended while holding the keyboard (a newer listener took over at this press, or a signal
    // came): what was typed meanwhile still reaches the window.
    if (owning_) {
        text_.clear();  // a newer listener types for this press; a signal ends before it
        ending_ = true;
        play();
    }
    releaseKeysPressedForTheUser();
    if (coreRepeat_) {
        coreRepeat_->resume();
        coreRepeat_.reset();
    }
    grabs_.reset();
    handover_.reset();
    typer_.reset();
    physical_.stop();
    XCloseDisplay(display_);
    display_ = nullptr;
}

void X11KeyboardLayer::connect() {
    XSetIOErrorHandler(onConnectionLost);
    display_ = XOpenDisplay(nullptr);
    const bool wayland = state::isWaylandSession();
    if (display_ == nullptr) {
        throw ListenerFailure(
            kDisplayUnavailable,
            "cannot open the X display " + quotedForReport(XDisplayName(nullptr)) +
                (wayland ? ": this Wayland session has no X11 display (XWayland)" : ""));
    }
    // Through XWayland the hotkey and the typing reach X11 windows only: said once, so that a
    // listener that says it listens is not taken for one that works everywhere.
    if (wayland) {
        reports_.line("quorvel: " + state::kWaylandLimit);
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
        // A switch of layout makes other keys the hotkey's. (A grabbed press reports the core
        // state, without the group, so the group is followed here.)
        XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                              XkbGroupStateMask);
        // Auto-repeat then sends no releases between repeats, so one held press stays one press.
        Bool detectable = False;
        XkbSetDetectableAutoRepeat(display_, True, &detectable);
    } else {
        xkbEventBase_ = -1;
    }
    root_ = DefaultRootWindow(display_);
    connection_ = XGetXCBConnection(display_);
    queue_ = std::make_unique<X11EventQueue>(display_);
    physical_.start(display_);
    coreRepeat_ = std::make_unique<X11CoreKeyboardRepeat>(display_, physical_);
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
    while (queue_->takeIf(
        [&](const XEvent& next) { return isKeyboardChange(const_cast<XEvent&>(next)); }, event)) {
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
    modifierKeys_ = {masks_.shiftingKeycodes.begin(), masks_.shiftingKeycodes.end()};
    session_.setKeys({modifierKeys_,
                      {masks_.menuKeycodes.begin(), masks_.menuKeycodes.end()},
                      typer_->neutralKeycode()});

    // A key that typing gave a character of its own is not the layout's: a hotkey of that
    // character has no key. A character is the key's that types it in the active group, with
    // Shift or AltGr as its level needs.
    const unsigned levelChoosers = masks_.shift | masks_.levelThree;
    const auto locatorFor = [&](int group) {
        return [&, group](const state::Key& key) {
            std::vector<PlatformKeyLocation> found;
            for (const auto& location : map.locate(keyPatternFor(key), group, levelChoosers)) {
                if (!typer_->assigned(location.keycode)) {
                    found.push_back({location.keycode,
                                     (location.levelModifiers & masks_.shift) != 0,
                                     (location.levelModifiers & masks_.levelThree) != 0});
                }
            }
            return found;
        };
    };
    std::string missingKey;
    for (const HotkeyTrigger& trigger : triggers_) {
        if (locatorFor(0)(trigger.key).empty()) {
            missingKey = state::keyName(trigger.key);
        }
    }
    const std::vector<PlatformKey> levelThreeKeys(masks_.levelThreeKeycodes.begin(),
                                                  masks_.levelThreeKeycodes.end());
    plans_.clear();
    for (int group = 0; group < map.groupCount(); ++group) {
        plans_.push_back(planKeyMatcher(triggers_, locatorFor(group), levelThreeKeys));
    }
    XkbStateRec state{};
    XkbGetState(display_, XkbUseCoreKbd, &state);
    activeGroup_ = state.group % static_cast<int>(plans_.size());
    const KeyMatcherPlan& plan = plans_[static_cast<std::size_t>(activeGroup_)];
    session_.setPlan(plan);
    const std::vector<X11HotkeyGrabs::Grab> grabs = grabsOf(plan);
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
    if (!grabFor(grabs, firstTime)) {
        throw hotkeyInUseFailure(hotkey_);
    }
    const bool wasMissing = keysMissing_;
    keysMissing_ = false;
    if (why == Arming::AfterKeyboardChange || wasMissing) {
        diagnostics_.line("Keyboard mapping changed; listening for hotkey " +
                          quotedForReport(hotkey_) + " again");
    }
}

// The grabs that catch the plan's triggers, each key with the modifiers its trigger needs.
std::vector<X11HotkeyGrabs::Grab> X11KeyboardLayer::grabsOf(const KeyMatcherPlan& plan) {
    std::vector<X11HotkeyGrabs::Grab> grabs;
    decisionNeedsKeys_ = false;
    for (std::size_t index = 0; index < plan.triggers.size(); ++index) {
        const KeyMatcherPlan::Trigger& trigger = plan.triggers[index];
        unsigned modifiers = trigger.needsLevelThree ? masks_.levelThree : 0;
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
    return grabs;
}

// Synchronous: events after a press wait in the server until we have decided about it, so that
// nothing typed meanwhile is lost or reordered. At the start, keys an older listener holds are
// borrowed from it.
// A lender that ends before it answers (killed, or ended by a hand-over of its own) has let go
// of its keys by ending: the grab is tried again, as it is after a loan. So is it when no
// listener is left to ask: one that held the keys at our grab may have ended since, and the
// server let go of its keys as it went; a second time, whoever holds them is another program.
// A few times at most, for each try may meet a newer listener.
bool X11KeyboardLayer::grabFor(const std::vector<X11HotkeyGrabs::Grab>& grabs, bool mayBorrow) {
    using Borrowing = X11ListenerHandover::Borrowing;
    constexpr std::chrono::milliseconds kPatience{2000};
    bool foundNoListener = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (grabs_->grab(grabs, masks_.locks)) {
            return true;
        }
        if (!mayBorrow) {
            return false;
        }
        // The newest listener first; then any other (an older one still waiting for its next
        // press keeps its keys until then).
        if (attempt == 0) {
            const Borrowing answer = handover_->borrowFromCurrentListener(kPatience);
            if (answer == Borrowing::Lent || answer == Borrowing::LenderGone) {
                continue;
            }
        }
        const Borrowing answer = handover_->borrowFromAnotherListener(kPatience);
        if (answer == Borrowing::Refused || (answer == Borrowing::NoListener && foundNoListener)) {
            return false;
        }
        foundNoListener = foundNoListener || answer == Borrowing::NoListener;
    }
    return false;
}

std::optional<int> X11KeyboardLayer::groupChange(XEvent& event) const {
    if (xkbEventBase_ < 0 || event.type != xkbEventBase_) {
        return std::nullopt;
    }
    const auto& state = reinterpret_cast<XkbStateNotifyEvent&>(event);
    if (state.xkb_type != XkbStateNotify || (state.changed & XkbGroupStateMask) == 0) {
        return std::nullopt;
    }
    return state.group;
}

// The user switched layouts: the keys that type the hotkey's characters now are its keys.
void X11KeyboardLayer::followGroup(int group) {
    if (plans_.empty()) {
        return;
    }
    group %= static_cast<int>(plans_.size());
    if (group == activeGroup_) {
        return;
    }
    activeGroup_ = group;
    const KeyMatcherPlan& plan = plans_[static_cast<std::size_t>(group)];
    session_.setPlan(plan);
    if (handedOver_ || handover_->isLent() || keysMissing_) {
        return;
    }
    const std::vector<X11HotkeyGrabs::Grab> grabs = grabsOf(plan);
    if (!grabs_->holds(grabs, masks_.locks) && !grabFor(grabs, false)) {
        reports_.line("quorvel: hotkey " + quotedForReport(hotkey_) +
                      " is in use by another program in this keyboard layout");
    }
}

// The grab matched the press's modifier bits; whether it is the hotkey, starts it, or is the
// user's is the matcher's to say. Only a hotkey that counts keys (both Control keys, or a further
// key held) needs the keys asked for; otherwise the grabbed bits stand for the modifiers.
KeyVerdict X11KeyboardLayer::decidePress(const XKeyEvent& press, std::size_t trigger,
                                         std::optional<std::set<PlatformKey>>& asked) {
    std::set<PlatformKey> down;
    if (decisionNeedsKeys_) {
        // The keyboard is frozen at this press: the server's keys are those of its moment.
        asked = keysDown(press.keycode);
        down = *asked;
    } else {
        const KeyMatcherPlan& plan = plans_[static_cast<std::size_t>(activeGroup_)];
        const KeyMatcherPlan::Trigger& grabbed = plan.triggers[trigger];
        for (std::size_t modifier = 0; modifier < KeyMatcherPlan::kModifierCount; ++modifier) {
            if (grabbed.modifiers[modifier] > 0 && !plan.modifierKeys[modifier].empty()) {
                down.insert(plan.modifierKeys[modifier].front());
            }
        }
        if (grabbed.needsLevelThree && !plan.levelThreeKeys.empty()) {
            down.insert(plan.levelThreeKeys.front());
        }
    }
    session_.matcher().resync(down);
    return session_.matcher().onKey(press.keycode, true).verdict;
}

std::set<PlatformKey> X11KeyboardLayer::keysDown(KeyCode except) const {
    return keysIn(X11PressedKeys::query(display_), except);
}

std::set<PlatformKey> X11KeyboardLayer::keysIn(const X11PressedKeys& pressed, KeyCode except) {
    std::set<PlatformKey> down;
    for (unsigned keycode = 8; keycode < 256; ++keycode) {
        if (keycode != except && pressed.contains(static_cast<KeyCode>(keycode))) {
            down.insert(keycode);
        }
    }
    return down;
}

// From a press that fires or may start the hotkey until none of its keys is down, the keyboard
// is ours: every key event comes to us, in the order the server took it, and the focused window
// gets what belongs to it afterwards, through XTest, behind the ß. So nothing typed meanwhile is
// lost, reordered or leaked, however fast or however late the listener runs.
void X11KeyboardLayer::startOwning(const XKeyEvent& press, KeyVerdict verdict,
                                   std::optional<std::set<PlatformKey>> keysAtPress) {
    // The user's keyboards are taken too, right behind the core keyboard, and their keys come to
    // us as device events from there, after the core events of the moments before: when they
    // hold a key (the hotkey's modifiers, as a rule) and the press is not XTest's. A
    // hotkey typed through XTest (xdotool, a remote desktop, an on-screen keyboard) never reaches
    // a device grab, and its repeats and release are the hotkey's: the core keyboard alone is
    // held for it, as it is when the user's keyboards hold nothing by now. (Asked while the core
    // keyboard is frozen at the press.)
    bool apart = false;
    ownedByXTestPress_ = false;
    if (physical_.available()) {
        const X11PhysicalKeyboard::Question users = physical_.ask();
        const X11PhysicalKeyboard::Keys xtest = physical_.heldByXTest();
        ownedByXTestPress_ =
            physical_.injectedPress(press.keycode, press.time) || xtest.test(press.keycode);
        apart = physical_.answer(users).any() && !ownedByXTestPress_;
    }
    grabKeyboard();
    if (apart) {
        physical_.grabKeyboards(root_);
    }
    // The keys after what came meanwhile, in the same round trip: a press that fires needs no
    // other before its text goes out.
    X11KeyboardMoment moment = X11KeyboardMoment::ask(connection_, physical_);
    moment.answer();
    owning_ = true;
    firedState_ = press.state;
    session_.hold({});
    if (verdict == KeyVerdict::Fire) {
        session_.logText();
    }
    // The core keyboard's key events among them tell what the window has seen.
    std::vector<LoggedKey> taken;
    XEvent event;
    while (queue_->takeBefore(moment.sequence(), event)) {
        if (event.type == KeyPress || event.type == KeyRelease) {
            taken.push_back({static_cast<PlatformKey>(event.xkey.keycode), event.type == KeyPress});
        }
        processEvent(event);
    }
    if (keysAtPress) {
        session_.setWindowDown(std::move(*keysAtPress));
    } else {
        // Frozen at the press until the grab: the server's keys at the moment are those the
        // window has seen, the press, and what has come to us since.
        std::set<PlatformKey> windowDown = keysIn(moment.serverKeys(), 0);
        for (auto each = taken.rbegin(); each != taken.rend(); ++each) {
            if (each->down) {
                windowDown.erase(each->key);
            } else {
                windowDown.insert(each->key);
            }
        }
        windowDown.erase(press.keycode);  // it never saw the press
        session_.setWindowDown(std::move(windowDown));
    }
    lastMoment_ = moment;
    if (apart) {
        holdKeyboardsApart(moment);
    }
}

// The user's keyboards are ours alone; the core keyboard is the window's again, and only XTest
// moves it. It still holds keys the window never saw go down (the hotkey's, keys typed
// meanwhile): they go up while the core grab is ours, so that the window sees them neither go
// down nor up.
void X11KeyboardLayer::holdKeyboardsApart(const X11KeyboardMoment& moment) {
    // The user's keyboards say what is down from here on: a key typed through XTest (the hotkey
    // from xdotool or a remote desktop) is up for them.
    std::set<PlatformKey> held;
    for (unsigned keycode = 8; keycode < 256; ++keycode) {
        if (moment.heldKeys().test(keycode)) {
            held.insert(keycode);
        }
    }
    session_.matcher().resync(held);
    // Held apart, the user's keyboards no longer count for the core keyboard, which holds what
    // XTest holds (ours, or another program's).
    coreDown_.clear();
    for (const PlatformKey key : keysIn(moment.serverKeys(), 0)) {
        if (session_.windowDown().count(key) == 0) {
            typer_->send(static_cast<KeyCode>(key), false);
        } else {
            coreDown_.insert(key);
        }
    }
    XUngrabKeyboard(display_, CurrentTime);
    grabbed_ = false;
    keyboardsApart_ = true;
    lastMoment_.reset();  // the core keyboard has changed since
    physical_.watch(false);
}

void X11KeyboardLayer::consumeDeviceKey(const X11PhysicalKeyboard::RawKey& key,
                                        unsigned long serial) {
    if (!physical_.keyboardsGrabbed()) {
        // One the server made while it took the hand-back (numbered with our request, or
        // before it) came to us, not to the window.
        if (keyboardsBackSerial_ != 0 &&
            static_cast<int>(static_cast<unsigned>(serial) - keyboardsBackSerial_) <= 0) {
            takeBackForLateKey(key);
        }
        return;
    }
    const XKeyEvent event = keyEventOf(key);
    lastMoment_.reset();
    lastDeviceKeyAt_ = std::chrono::steady_clock::now();
    consumeOwned(event);
}

// The window gets only what we type: what was typed goes on as it came, behind the ß.
void X11KeyboardLayer::playApart() {
    SystemKeys system;
    system.serverDown = coreDown_;
    system.injectorDown = {pressedForUser_.begin(), pressedForUser_.end()};
    system.heldAfterText =
        modifiersHeld([&](KeyCode keycode) { return session_.matcher().isDown(keycode); });
    // Each key goes on as the user's keyboard sends it, its repeats too: the core keyboard repeats
    // none of its own meanwhile.
    coreRepeat_->pause();
    X11ReplayOutput output(*typer_, text_, (firedState_ & LockMask) != 0,
                           {pressedForUser_.begin(), pressedForUser_.end()});
    coreDown_ = session_.play(session_.log().size(), system, output);
    expectOwnPresses(output.pressedAny());
    pressedForUser_.assign(output.pressed().begin(), output.pressed().end());
    XFlush(display_);
}

// The modifiers (masks_'s keys) that `held` says are down.
std::set<PlatformKey> X11KeyboardLayer::modifiersHeld(
    const std::function<bool(KeyCode)>& held) const {
    std::set<PlatformKey> keys;
    for (const KeyCode keycode : masks_.shiftingKeycodes) {
        if (held(keycode)) {
            keys.insert(keycode);
        }
    }
    return keys;
}

// The keyboards go back once nothing is left to type and they hold no key: the server then takes
// them back with nothing to learn (it would take no release of a key pressed meanwhile), and
// XTest holds nothing for them. A newer listener asking for the keys, or another program's press
// of the hotkey through XTest, does not wait for the user's keys to go up. Not while their key
// events wait to be read: given back now, those would come late, and keys typed after them would
// reach the window first. The question is the reading itself, with no round trip, so that the
// hand-back follows it at once.
void X11KeyboardLayer::handBackKeyboards() {
    const bool handOverWaiting =
        std::any_of(deferred_.begin(), deferred_.end(), [&](const XEvent& event) {
            return handover_->isLendRequest(event) || handover_->isTakenOver(event) ||
                   event.type == DestroyNotify;
        });
    if (!handOverWaiting && !pressAfterHandBack_) {
        if (session_.matcher().anyDown()) {
            return;
        }
        // Given back while the user types on, a key could reach the server in the instant
        // between our last look and the hand-back, and come to us late, behind keys typed after
        // it: the keyboards stay apart through the gaps of typing, and go back in a pause.
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - lastDeviceKeyAt_);
        if (quiet < kHandBackPause) {
            handBackIn_ = kHandBackPause - quiet;
            return;
        }
    }
    // Not while a press of ours holds the core keyboard in one of our grabs: the keys behind it
    // would wait there, and the server's keys would not be ours to know. Once the server has
    // answered, such a press has reached us; none has when no event from before the mark waits.
    if (!ownGrabbedPresses_.empty()) {
        queue_->roundTrip();
        if (!queue_->anyWaiting([&](const XEvent& event) {
                return X11EventQueue::before(event, ownPressesMark_);
            })) {
            ownGrabbedPresses_.clear();
        }
    }
    // Waiting events are read first, in their order, by the pump (a key of the user's among them
    // would otherwise come late); it comes back here after them.
    if (queue_->anyWaiting([](const XEvent&) { return true; })) {
        return;
    }
    // Not frozen for the hand-back: a key pressed on a keyboard frozen by our grab is replayed at
    // the ungrab to that keyboard alone, and reaches no window. One that comes in the instant
    // comes to us late instead, and goes on from here.
    keyboardsBackSerial_ = physical_.ungrabKeyboards();
    XFlush(display_);
    keyboardsApart_ = false;
    owning_ = false;
    session_.stopHolding();
    // The server takes none of the releases of keys the user still holds: ours stand for them,
    // and go up with the user's own.
    const std::set<KeyCode> pressed(pressedForUser_.begin(), pressedForUser_.end());
    keepPressedForTheUser(pressed);
    coreRepeat_->resume();
    XFlush(display_);
    handleDeferred();
    if (pressAfterHandBack_) {
        const XKeyEvent press = *pressAfterHandBack_;
        pressAfterHandBack_.reset();
        waitingKeyPress(press);
    }
}

// A key of the user's that came to us as the keyboards went back: the server never had it. They
// are taken again, so that what follows it comes to us too, and it goes on through XTest with the
// rest that came late. (Keys the user typed after it and before they were taken again have
// reached the window already.)
void X11KeyboardLayer::takeBackForLateKey(const X11PhysicalKeyboard::RawKey& key) {
    physical_.grabKeyboards(root_);
    keyboardsBackSerial_ = 0;
    releaseKeysPressedForTheUser();
    physical_.watch(false);
    owning_ = true;
    keyboardsApart_ = true;
    // Asked after the grab: the core keyboard's keys now, the user's held apart again.
    coreDown_ = keysDown(0);
    session_.hold(coreDown_);
    consumeOwned(keyEventOf(key));
}

// The passive grab ends with its key's release; an active one keeps the keyboard ours. It does
// not freeze the keyboard: its events come to us as they happen, told apart by moments. It cannot
// fail while one of our grabs is active, so its answer is not waited for.
void X11KeyboardLayer::grabKeyboard() {
    xcb_discard_reply(connection_, xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                                       .sequence);
    grabbed_ = true;
}

void X11KeyboardLayer::ungrabKeyboard() {
    XUngrabKeyboard(display_, CurrentTime);
    // Key events the server made before it came to us, not to the window.
    ungrabSerial_ = NextRequest(display_) - 1;
    grabbed_ = false;
}

// Whether key events the server handled after `moment` have reached us already.
bool X11KeyboardLayer::keyEventsAfter(const X11KeyboardMoment& moment) {
    return queue_->anyWaiting([&](const XEvent& event) {
        return (event.type == KeyPress || event.type == KeyRelease) && moment.after(event);
    });
}

// Takes, in their order, the events the server made before it handled request `sequence`: all
// of them have reached us once a question sent after it is answered.
void X11KeyboardLayer::takeEventsBefore(unsigned sequence) {
    XEvent event;
    while (queue_->takeBefore(sequence, event)) {
        processEvent(event);
    }
}

void X11KeyboardLayer::consumeOwned(const XKeyEvent& key) {
    // The key that does nothing is only ever ours (an earlier replay's, overtaken by this press);
    // the replay puts it where it is needed.
    if (key.keycode == typer_->neutralKeycode()) {
        return;
    }
    if (session_.onKey(key.keycode, key.type == KeyPress).verdict == KeyVerdict::Fire) {
        firedState_ = key.state;
    }
}

// The keyboard stays ours while a key of the hotkey is down, and while a key typed meanwhile is
// still held: it goes on together with its release, so that it is typed once.
bool X11KeyboardLayer::stillOwning() const {
    const KeyMatcher& matcher = session_.matcher();
    return !ending_ && (!matcher.swallowed().empty() || matcher.heldBack().has_value() ||
                        playableLength() < session_.log().size());
}

std::size_t X11KeyboardLayer::playableLength() const {
    // Held apart, the server knows only what we typed: each key goes as soon as it came.
    return ending_ || keyboardsApart_ ? session_.log().size() : session_.playableLength();
}

// Takes every key event the server holds back. Returns true when the hotkey fired: the log then
// waits for its text. Otherwise plays what was typed, and gives the keyboard back once no key of
// the hotkey is down.
bool X11KeyboardLayer::settleOwnedKeyboard() {
    if (keyboardsApart_) {
        if (session_.textWithin(session_.log().size())) {
            return true;
        }
        if (!session_.log().empty()) {
            playApart();
        }
        if (!stillOwning()) {
            handBackKeyboards();
        }
        return false;
    }
    // Not grabbed (late keys given on): what would complete the log goes to the window, not to
    // us, so all of it goes now, as play() gives it.
    const std::size_t playable = grabbed_ ? playableLength() : session_.log().size();
    if (session_.textWithin(playable)) {
        return true;
    }
    if (playable > 0 || !grabbed_ || !stillOwning()) {
        play();
    }
    return false;
}

// A hotkey typed through XTest (xdotool, a remote desktop) is held by XTest's keyboard, which a
// device grab does not reach: its repeats and release come as core events, and are the hotkey's.
bool X11KeyboardLayer::xtestHoldsKeysOfItsOwn() {
    const X11PhysicalKeyboard::Keys held = physical_.heldByXTest();
    for (unsigned keycode = 8; keycode < 256; ++keycode) {
        if (held.test(keycode) && std::find(pressedForUser_.begin(), pressedForUser_.end(),
                                            keycode) == pressedForUser_.end()) {
            return true;
        }
    }
    return false;
}

// Gives the window what the log holds, as far as it can go while the keyboard is still ours.
void X11KeyboardLayer::play() {
    if (keyboardsApart_) {
        playApart();
        return;
    }
    // What came meanwhile goes with it, behind the ß. (A moment taken since the last key event
    // came serves as it is.)
    // Not grabbed: late keys given on. Their later events go to the window, not to us, so
    // waiting for them would hold the rest back for good: all of it goes now.
    const bool keyboardOurs = grabbed_;
    X11KeyboardMoment moment;
    if (lastMoment_) {
        moment = *lastMoment_;
        lastMoment_.reset();
    } else {
        moment = X11KeyboardMoment::ask(connection_, physical_);
        moment.answer();
        if (keyboardOurs) {
            takeEventsBefore(moment.sequence());
        }
    }
    // Keys that have come since go with this replay rather than one of their own after it.
    for (int round = 0; round < 4 && grabbed_ && keyEventsAfter(moment); ++round) {
        moment = X11KeyboardMoment::ask(connection_, physical_);
        moment.answer();
        takeEventsBefore(moment.sequence());
    }
    // The user's keyboards are held apart for the replay, as at a press that finds them holding a
    // key, whether or not they hold one at this look: a key pressed just after it would pass the
    // text in the moment the core keyboard is let go. Not for a hotkey typed through XTest, even
    // one let go of by now: its next press would come in among our own keys.
    if (grabbed_ && !ending_ && physical_.available() && !ownedByXTestPress_ &&
        !xtestHoldsKeysOfItsOwn()) {
        physical_.grabKeyboards(root_);
        X11KeyboardMoment apart = X11KeyboardMoment::ask(connection_, physical_);
        apart.answer();
        takeEventsBefore(apart.sequence());
        holdKeyboardsApart(apart);
        playApart();
        return;
    }
    const std::size_t playable = keyboardOurs ? playableLength() : session_.log().size();
    if (playable == 0 && keyboardOurs && stillOwning()) {
        return;
    }
    SystemKeys system;
    system.serverDown = keysIn(moment.serverKeys(), 0);
    system.injectorDown = {pressedForUser_.begin(), pressedForUser_.end()};
    // Modifiers go down again after the text only for keys the user's keyboard holds (asked of
    // the keyboards themselves: XTest's keys are not the user's).
    const X11PhysicalKeyboard::Keys& held = moment.heldKeys();
    system.heldAfterText = modifiersHeld([&](KeyCode keycode) { return held.test(keycode); });

    // A key event that reaches us after the last look, before the ungrab, is ours all the same:
    // the pump knows it by its serial and gives it on behind these.
    if (grabbed_) {
        ungrabKeyboard();
    }
    // Our own keystrokes need no raw events: the server would send them with the ß.
    watchRaw(false);
    X11ReplayOutput output(*typer_, text_, (firedState_ & LockMask) != 0,
                           {pressedForUser_.begin(), pressedForUser_.end()});
    session_.play(playable, system, output);
    // What the window holds once the steps are out.
    const std::set<PlatformKey> windowAfter = session_.windowDown();
    const std::set<KeyCode>& pressed = output.pressed();        // ours at the end
    const std::set<KeyCode>& pressedAny = output.pressedAny();  // ours at all
    bool playAgain = false;
    if (stillOwning()) {
        grabKeyboard();
        X11KeyboardMoment regrabbed = X11KeyboardMoment::ask(connection_, physical_);
        regrabbed.answer();
        // Events that came to us before the ungrab are ours, and those after this grab; those
        // between went to the window.
        takeEventsBefore(regrabbed.sequence());
        lastMoment_ = regrabbed;
        // The server's keys match what we have taken. A key of the hotkey let go while the
        // keyboard was not ours has gone to the window; it is kept no longer.
        const std::set<PlatformKey> down = keysIn(regrabbed.serverKeys(), 0);
        KeyMatcher& matcher = session_.matcher();
        const std::optional<PlatformKey> heldBack = matcher.heldBack();
        matcher.resync(down);
        std::set<PlatformKey> windowDown = down;
        for (const PlatformKey key : matcher.swallowed()) {
            windowDown.erase(key);
        }
        if (heldBack) {
            windowDown.erase(*heldBack);
        }
        // What is still to be played the window has not seen.
        for (const LoggedKey& entry : session_.log()) {
            if (entry.typesText) {
                continue;
            }
            if (entry.down) {
                windowDown.erase(entry.key);
            } else {
                windowDown.insert(entry.key);
            }
        }
        session_.setWindowDown(std::move(windowDown));
        logKeysLetGoMeanwhile(down, windowAfter);
        if (!stillOwning() && session_.log().empty()) {
            ungrabKeyboard();
            lastMoment_.reset();
            owning_ = false;
            session_.stopHolding();
        } else if (!stillOwning()) {
            playAgain = true;  // what came before the ungrab, now the last of it
        }
    } else {
        owning_ = false;
        session_.stopHolding();
    }
    if (!owning_) {
        expectOwnPresses(pressedAny);
    }
    keepPressedForTheUser(pressed);
    XFlush(display_);
    if (playAgain) {
        play();
        return;
    }
    if (!owning_) {
        handleDeferred();
    }
}

// Keys let go while the keyboard was not ours (`down` holds the server's keys since, `windowAfter`
// the window's once the replay was out): their releases went to the window. A key still to be
// played goes with the rest of its tap, and with the modifiers held as it was typed: the window
// gets those again for it, and their releases after it.
void X11KeyboardLayer::logKeysLetGoMeanwhile(const std::set<PlatformKey>& down,
                                             const std::set<PlatformKey>& windowAfter) {
    const std::vector<LoggedKey>& log = session_.log();
    std::set<PlatformKey> windowDown = session_.windowDown();
    const auto laterEntryFor = [&](PlatformKey key, std::size_t from) {
        return std::any_of(
            log.begin() + static_cast<std::ptrdiff_t>(from), log.end(),
            [&](const LoggedKey& entry) { return !entry.typesText && entry.key == key; });
    };
    bool keyToPlay = false;
    std::vector<LoggedKey> letGoMeanwhile;
    for (std::size_t index = 0; index < log.size(); ++index) {
        const LoggedKey& entry = log[index];
        if (entry.typesText || !entry.down || modifierKeys_.count(entry.key) > 0 ||
            laterEntryFor(entry.key, index + 1)) {
            continue;
        }
        keyToPlay = true;
        if (down.count(entry.key) == 0) {
            letGoMeanwhile.push_back({entry.key, false});
        }
    }
    if (keyToPlay) {
        for (const PlatformKey modifier : windowAfter) {
            if (modifierKeys_.count(modifier) > 0 && down.count(modifier) == 0 &&
                !laterEntryFor(modifier, 0)) {
                letGoMeanwhile.push_back({modifier, false});
                windowDown.insert(modifier);
            }
        }
    }
    session_.setWindowDown(std::move(windowDown));
    session_.appendLog(letGoMeanwhile);
}

// A key we pressed for the window may itself be a grabbed key (a hotkey of modifiers alone, or the
// first key of one of several keys): such a press of ours, when the pump meets it before the mark
// sent here, goes on to the window.
void X11KeyboardLayer::expectOwnPresses(const std::set<KeyCode>& pressedAny) {
    bool any = false;
    for (const KeyCode keycode : pressedAny) {
        if (grabs_->grabsKeycode(keycode)) {
            ownGrabbedPresses_.insert(keycode);
            any = true;
        }
    }
    if (any) {
        ownPressesMark_ = queue_->mark();
    }
}

// The keys our device holds stand for keys the user holds; one the user has let go already goes
// up now, and the others go up with the user's own.
void X11KeyboardLayer::keepPressedForTheUser(const std::set<KeyCode>& pressed) {
    pressedForUser_.clear();
    if (pressed.empty()) {
        watchRaw(false);
        return;
    }
    // Raw events first: a key the user lets go after the question is told by its event, one let
    // go before it by the answer.
    physical_.watch(true);
    const X11PhysicalKeyboard::Keys held = physical_.held();
    std::vector<KeyCode> letGo;
    for (const KeyCode keycode : pressed) {
        if (!held.test(keycode)) {
            letGo.push_back(keycode);
        } else {
            pressedForUser_.push_back(keycode);
        }
    }
    letGoForTheUser(letGo);
    watchRaw(false);
}

// Our release takes a key up in the server whoever holds it. A key the user pressed anew just
// before it reached the server went up under the user's finger: it goes down again, and up with
// the user's own.
void X11KeyboardLayer::letGoForTheUser(const std::vector<KeyCode>& keys) {
    if (keys.empty()) {
        return;
    }
    for (const KeyCode keycode : keys) {
        typer_->send(keycode, false);
    }
    const X11PhysicalKeyboard::Keys heldNow = physical_.held();
    const X11PressedKeys server = X11PressedKeys::query(display_);
    for (const KeyCode keycode : keys) {
        if (heldNow.test(keycode) && !server.contains(keycode)) {
            typer_->send(keycode, true);
            pressedForUser_.push_back(keycode);
        }
    }
}

// Raw events come in the server's order and say which keyboard a key came from: a key we
// pressed for the user goes up when the user's own does.
void X11KeyboardLayer::noteRaw(const X11PhysicalKeyboard::RawKey& key) {
    // Our release would take the key up in the server whoever holds it, so not once the user
    // has pressed it anew.
    if (!key.pressed && !key.injected &&
        std::find(pressedForUser_.begin(), pressedForUser_.end(), key.keycode) !=
            pressedForUser_.end() &&
        !physical_.held().test(key.keycode)) {
        std::erase(pressedForUser_, key.keycode);
        letGoForTheUser({key.keycode});
        XFlush(display_);
        watchRaw(false);
    }
}

// Raw events wake the listener at every key: they are watched only while a key we pressed for
// the user waits for the user's own to go up.
void X11KeyboardLayer::watchRaw(bool needed) {
    physical_.watch(needed || !pressedForUser_.empty());
}

void X11KeyboardLayer::releaseKeysPressedForTheUser() {
    if (typer_) {
        for (const KeyCode keycode : pressedForUser_) {
            typer_->send(keycode, false);
        }
    }
    pressedForUser_.clear();
}

// A newer listener asks for our keys: they are its until it has taken over (we then end) or
// ended without (we grab them again).
bool X11KeyboardLayer::lendIfAsked(const XEvent& event) {
    if (!handover_->isLendRequest(event)) {
        return false;
    }
    grabs_->release();
    if (!handover_->lend(event)) {
        arm(Arming::AfterLending);
    }
    return true;
}

// Every event that is not a key event of ours: raw key events, the hand-over's messages and
// keyboard changes. While the keyboard is ours they wait until it is given back.
void X11KeyboardLayer::handleOther(XEvent& event) {
    if (const auto raw = physical_.handle(event)) {
        if (raw->grabbed) {
            consumeDeviceKey(*raw, event.xany.serial);
        } else if (!keyboardsApart_) {
            noteRaw(*raw);
        }
        return;
    }
    if (const auto group = groupChange(event)) {
        followGroup(*group);
        return;
    }
    // (Whether the borrower has gone is asked once: the asking settles it.)
    if (owning_ && (handover_->isLendRequest(event) || handover_->isTakenOver(event) ||
                    event.type == DestroyNotify || isKeyboardChange(event))) {
        deferred_.push_back(event);
        return;
    }
    if (lendIfAsked(event)) {
        return;
    }
    if (handover_->isTakenOver(event)) {
        handedOver_ = true;
        wake_ = KeyboardWake{KeyboardWake::Reason::TakenOver, {}};
        return;
    }
    if (const auto borrower = handover_->borrowerGone(event)) {
        arm(Arming::AfterLending);
        wake_ = KeyboardWake{KeyboardWake::Reason::KeysBack, *borrower};
        return;
    }
    if (isKeyboardChange(event)) {
        rearmAfter(event);
    }
}

void X11KeyboardLayer::handleDeferred() {
    std::vector<XEvent> events = std::move(deferred_);
    deferred_.clear();
    for (XEvent& event : events) {
        handleOther(event);
    }
}

void X11KeyboardLayer::takeHotkey(const std::string& hotkey) {
    connect();
    hotkey_ = hotkey;
    handover_->nameHotkey(hotkey);
    triggers_ = planHotkeyTriggers(parseHotkeyCombination(hotkey));
    arm(Arming::First);
    // From here on keys may be ours: a polite end lets go of them first.
    endSignals_ = std::make_unique<EndSignals>();
}

void X11KeyboardLayer::confirmTakeover() {
    handover_->announce();
}

// The one event pump: every event goes to the phase the listener is in, waiting for a grabbed
// press or holding the keyboard, and none is dropped. Steps that need the events before a moment
// take them from the same queue, in the same order, through processEvent().
KeyboardWake X11KeyboardLayer::waitForHotkey() {
    XEvent event;
    while (true) {
        if (wake_) {
            const KeyboardWake wake = std::move(*wake_);
            wake_.reset();
            return wake;
        }
        if (owning_ && settleOwnedKeyboard()) {
            return {};
        }
        const std::optional<std::chrono::milliseconds> patience = handBackIn_;
        handBackIn_.reset();
        if (nextEvent(event, patience)) {
            processEvent(event);
        }
    }
}

void X11KeyboardLayer::processEvent(XEvent& event) {
    // Past the mark, a press is no longer one of ours.
    if (!ownGrabbedPresses_.empty() && !X11EventQueue::before(event, ownPressesMark_)) {
        ownGrabbedPresses_.clear();
    }
    if (event.type != KeyPress && event.type != KeyRelease) {
        handleOther(event);
        return;
    }
    const auto keycode = static_cast<KeyCode>(event.xkey.keycode);
    const bool grabbedPress = event.type == KeyPress && grabs_->match(keycode, event.xkey.state);
    // (Held by us alone, the core keyboard activates no passive grab.)
    const bool coreHeld = owning_ && !keyboardsApart_;
    if (grabbedPress && !coreHeld && ownGrabbedPresses_.count(keycode) > 0) {
        grabs_->decide(false, event.xkey.time);
        return;
    }
    if (keyboardsApart_) {
        // XTest's: the user's keys come as device events while they are held apart. Another
        // program's press may be the hotkey, and waits for the keyboards to be back.
        if (grabbedPress) {
            pressAfterHandBack_ = event.xkey;
        }
        return;
    }
    if (owning_) {
        lastMoment_.reset();
        consumeOwned(event.xkey);
    } else if (X11EventQueue::before(event, ungrabSerial_)) {
        giveOnLateKey(event.xkey);
    } else if (event.type == KeyPress) {
        waitingKeyPress(event.xkey);
    }
}

// Waits for the display's next event. SIGTERM, SIGINT and SIGHUP end the listener here, between
// two events, once it has let go of the keyboard. False when `patience` ran out first.
bool X11KeyboardLayer::nextEvent(XEvent& event, std::optional<std::chrono::milliseconds> patience) {
    while (true) {
        switch (queue_->next(event, endSignals_->descriptor(), patience)) {
            case X11EventQueue::Wait::Event:
                return true;
            case X11EventQueue::Wait::TimedOut:
                return false;
            case X11EventQueue::Wait::OtherReady:
                if (const int signal = endSignals_->take()) {
                    letGoOfTheKeyboard();
                    EndSignals::endBy(signal);
                }
                break;
        }
    }
}

// A key event that came to us in the moment before we gave the keyboard back: the window never
// saw it, so it goes on through XTest.
void X11KeyboardLayer::giveOnLateKey(const XKeyEvent& key) {
    owning_ = true;
    // Every late one has come by the time the server answers this question (all were made
    // before the ungrab): they go on together, in their order, as one replay.
    std::set<PlatformKey> windowDown = keysDown(0);
    std::vector<XKeyEvent> late{key};
    XEvent event;
    while (queue_->takeBefore(static_cast<unsigned>(ungrabSerial_), event)) {
        if (event.type == KeyPress || event.type == KeyRelease) {
            late.push_back(event.xkey);
        } else {
            processEvent(event);
        }
    }
    // The window has seen none of them: what it holds is the server's keys without them.
    for (auto each = late.rbegin(); each != late.rend(); ++each) {
        const auto keycode = static_cast<PlatformKey>(each->keycode);
        if (each->type == KeyPress) {
            windowDown.erase(keycode);
        } else {
            windowDown.insert(keycode);
        }
    }
    session_.hold(std::move(windowDown));
    for (const XKeyEvent& each : late) {
        consumeOwned(each);
    }
    // A late press of the hotkey itself: the pump reports it, and the ß goes with the rest.
    if (!session_.textWithin(session_.log().size())) {
        play();
    }
}

// A press that activated one of our grabs, with the keyboard frozen at it.
void X11KeyboardLayer::waitingKeyPress(const XKeyEvent& press) {
    const X11HotkeyGrabs::Grab* grab =
        grabs_->match(static_cast<KeyCode>(press.keycode), press.state);
    std::optional<std::set<PlatformKey>> keysAtPress;
    const KeyVerdict verdict =
        grab != nullptr ? decidePress(press, grab->trigger, keysAtPress) : KeyVerdict::Pass;
    if (verdict == KeyVerdict::Fire || verdict == KeyVerdict::HoldBack) {
        startOwning(press, verdict, std::move(keysAtPress));
    } else {
        grabs_->decide(false, press.time);
    }
}

void X11KeyboardLayer::typeText(std::u32string_view text) {
    if (handedOver_ || !owning_) {
        return;  // woken by the hand-over, not by a press: there is nothing to type for
    }
    text_ = text;
    play();
}

}  // namespace zelvar::listener
