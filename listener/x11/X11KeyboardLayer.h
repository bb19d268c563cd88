#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EndSignals.h"
#include "HotkeyTrigger.h"
#include "KeyMatcher.h"
#include "KeyReplay.h"
#include "KeySession.h"
#include "KeyboardLayer.h"
#include "ReportLines.h"
#include "X11CharacterTyper.h"
#include "X11CoreKeyboardRepeat.h"
#include "X11EventQueue.h"
#include "X11HotkeyGrabs.h"
#include "X11KeyboardMoment.h"
#include "X11ListenerHandover.h"
#include "X11ModifierMasks.h"
#include "X11PhysicalKeyboard.h"

namespace zelvar::listener {

// The hotkey on an X11 display: synchronous passive grabs on the root window catch the press (so
// the focused window never sees it), and XTest types the text. It blocks in poll() while it
// waits.
class X11KeyboardLayer final : public KeyboardLayer {
public:
    X11KeyboardLayer(std::u32string typedCharacters, ReportLines& diagnostics,
                     ReportLines& reports);
    ~X11KeyboardLayer() override;
    X11KeyboardLayer(const X11KeyboardLayer&) = delete;
    X11KeyboardLayer& operator=(const X11KeyboardLayer&) = delete;

    void takeHotkey(const std::string& hotkey) override;
    void confirmTakeover() override;
    KeyboardWake waitForHotkey() override;
    void typeText(std::u32string_view text) override;

private:
    enum class Arming { First, AfterKeyboardChange, AfterLending };

    void connect();
    void letGoOfTheKeyboard();
    // False when `patience` (if any) ran out first.
    bool nextEvent(XEvent& event, std::optional<std::chrono::milliseconds> patience);
    void arm(Arming why);
    void drainKeyboardChanges();
    void rearmAfter(XEvent& change);
    bool isKeyboardChange(XEvent& event) const;
    std::optional<int> groupChange(XEvent& event) const;
    void followGroup(int group);
    std::vector<X11HotkeyGrabs::Grab> grabsOf(const KeyMatcherPlan& plan);
    bool grabFor(const std::vector<X11HotkeyGrabs::Grab>& grabs, bool mayBorrow);
    std::set<PlatformKey> keysDown(KeyCode except) const;
    static std::set<PlatformKey> keysIn(const X11PressedKeys& pressed, KeyCode except);
    // `asked`: the keys down at the press, when the decision had to ask for them.
    KeyVerdict decidePress(const XKeyEvent& press, std::size_t trigger,
                           std::optional<std::set<PlatformKey>>& asked);
    void waitingKeyPress(const XKeyEvent& press);
    void giveOnLateKey(const XKeyEvent& key);
    void startOwning(const XKeyEvent& press, KeyVerdict verdict,
                     std::optional<std::set<PlatformKey>> keysAtPress);
    void grabKeyboard();
    void ungrabKeyboard();
    void holdKeyboardsApart(const X11KeyboardMoment& moment);
    void consumeDeviceKey(const X11PhysicalKeyboard::RawKey& key, unsigned long serial);
    void playApart();
    std::set<PlatformKey> modifiersHeld(const std::function<bool(KeyCode)>& held) const;
    void handBackKeyboards();
    void takeBackForLateKey(const X11PhysicalKeyboard::RawKey& key);
    void takeEventsBefore(unsigned sequence);
    bool keyEventsAfter(const X11KeyboardMoment& moment);
    void consumeOwned(const XKeyEvent& key);
    void logKeysLetGoMeanwhile(const std::set<PlatformKey>& down,
                               const std::set<PlatformKey>& windowAfter);
    bool stillOwning() const;
    bool settleOwnedKeyboard();
    std::size_t playableLength() const;
    void play();
    bool xtestHoldsKeysOfItsOwn();
    void expectOwnPresses(const std::set<KeyCode>& pressedAny);
    void keepPressedForTheUser(const std::set<KeyCode>& pressed);
    void letGoForTheUser(const std::vector<KeyCode>& keys);
    void noteRaw(const X11PhysicalKeyboard::RawKey& key);
    void watchRaw(bool needed);
    void releaseKeysPressedForTheUser();
    bool lendIfAsked(const XEvent& event);
    void processEvent(XEvent& event);
    void handleOther(XEvent& event);
    void handleDeferred();

    std::u32string typedCharacters_;
    ReportLines& diagnostics_;
    ReportLines& reports_;
    Display* display_ = nullptr;
    Window root_ = 0;
    xcb_connection_t* connection_ = nullptr;  // the same connection, for questions sent together
    std::unique_ptr<X11EventQueue> queue_;    // its events: read here and nowhere else
    int xkbEventBase_ = -1;
    bool keysMissing_ = false;  // the layout has no key for part of the hotkey: nothing is grabbed
    std::string hotkey_;
    std::vector<HotkeyTrigger> triggers_;
    std::vector<KeyMatcherPlan> plans_;  // one for each keyboard group (layout)
    int activeGroup_ = 0;                // the group in use: its plan decides, its keys are grabbed
    KeySession session_{KeyMatcherPlan{}, SessionKeys{}};  // the log, the window's keys
    bool decisionNeedsKeys_ = false;  // more than the press's modifier state decides about it
    X11ModifierMasks masks_;
    std::set<PlatformKey> modifierKeys_;  // masks_'s keys, as the matcher and the replay take them
    unsigned firedState_ = 0;             // the modifier state of the press that fired
    X11PhysicalKeyboard physical_;
    std::unique_ptr<X11HotkeyGrabs> grabs_;
    std::unique_ptr<X11CharacterTyper> typer_;
    std::unique_ptr<X11CoreKeyboardRepeat> coreRepeat_;  // paused while the keyboards are apart
    std::unique_ptr<X11ListenerHandover> handover_;
    bool owning_ = false;   // the keyboard is ours: every key event comes to us
    bool grabbed_ = false;  // we hold the keyboard grab
    // The user's keyboards are held apart (device grabs): their keys come to us alone, and the
    // window gets XTest's only, so no key of the user's can get past the text.
    bool keyboardsApart_ = false;
    // The press that made the keyboard ours came through XTest: the hotkey is another program's
    // (xdotool, a remote desktop), and its next press comes through XTest as our typing does.
    bool ownedByXTestPress_ = false;
    // The hand-back's request: their key events numbered up to it are ours.
    unsigned keyboardsBackSerial_ = 0;
    // Held apart, the core keyboard holds only what XTest pressed: followed here, not asked.
    std::set<PlatformKey> coreDown_;
    // Pressed by us, one of our grabs may hold the core keyboard at them: presses of theirs made
    // before the mark (a request sent after them) are ours, and go on to the window.
    std::set<KeyCode> ownGrabbedPresses_;
    unsigned ownPressesMark_ = 0;
    // Their last key event: they go back only after a quiet moment.
    std::chrono::steady_clock::time_point lastDeviceKeyAt_;
    std::optional<std::chrono::milliseconds> handBackIn_;  // how long the pump waits for it
    // A press through XTest that one of our grabs took while the keyboards were apart: the core
    // keyboard waits at it until they are back, and it is decided then.
    std::optional<XKeyEvent> pressAfterHandBack_;
    std::u32string text_;             // what the hotkey types
    unsigned long ungrabSerial_ = 0;  // key events from before it came to us, not the window
    // The keyboard as last asked, while no key event has come since.
    std::optional<X11KeyboardMoment> lastMoment_;
    std::vector<XEvent> deferred_;  // hand-over and keyboard events while the keyboard is ours
    // Keys pressed through XTest for keys the user holds: each goes up with the user's own.
    std::vector<KeyCode> pressedForUser_;
    bool handedOver_ = false;           // a newer listener has taken over
    bool ending_ = false;               // the keyboard goes back for good
    std::optional<KeyboardWake> wake_;  // what ends the wait, other than a press
    std::unique_ptr<EndSignals> endSignals_;
};

}  // namespace zelvar::listener
