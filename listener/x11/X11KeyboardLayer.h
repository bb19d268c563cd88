#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HotkeyTrigger.h"
#include "KeyMatcher.h"
#include "KeyboardLayer.h"
#include "ReportLines.h"
#include "X11CharacterTyper.h"
#include "X11HotkeyGrabs.h"
#include "X11ListenerHandover.h"
#include "X11ModifierMasks.h"
#include "X11PhysicalKeyboard.h"

namespace zelvar::listener {

// The hotkey on an X11 display: synchronous passive grabs on the root window catch the press (so
// the focused window never sees it), and XTest types the text. It blocks in XNextEvent while it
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
    void waitForHotkey() override;
    void typeText(std::u32string_view text) override;

private:
    enum class Arming { First, AfterKeyboardChange, AfterLending };

    void connect();
    void arm(Arming why);
    void drainKeyboardChanges();
    void rearmAfter(XEvent& change);
    bool isKeyboardChange(XEvent& event) const;
    KeyVerdict decidePress(const XKeyEvent& press, std::size_t trigger);
    void fire(const XKeyEvent& press);
    bool holdBack(const XKeyEvent& press);
    bool keepFiredKeysFromTheApplication();
    std::optional<X11PhysicalKeyboard::RawKey> readRaw(XEvent& event);
    void catchUpRaw();
    void noteRaw(const X11PhysicalKeyboard::RawKey& key);
    bool grabWhileFiredKeysAreDown();
    void stopKeepingFiredKeys();
    bool lendIfAsked(const XEvent& event);
    bool handleHandover(const XEvent& event);
    void passOnOwnPresses(const std::vector<KeyCode>& keycodes);
    void watchRaw(bool needed);
    void releaseKeysPressedForTheUser();

    std::u32string typedCharacters_;
    ReportLines& diagnostics_;
    ReportLines& reports_;
    Display* display_ = nullptr;
    Window root_ = 0;
    int xkbEventBase_ = -1;
    bool keysMissing_ = false;  // the layout has no key for part of the hotkey: nothing is grabbed
    std::string hotkey_;
    std::vector<HotkeyTrigger> triggers_;
    KeyMatcherPlan plan_;
    KeyMatcher matcher_{KeyMatcherPlan{}};
    bool decisionNeedsKeys_ = false;  // more than the press's modifier state decides about it
    X11ModifierMasks masks_;
    unsigned firedState_ = 0;          // the modifier state of the press that fired
    bool repliedSinceTyping_ = false;  // a reply came after our keystrokes went out
    X11PhysicalKeyboard physical_;
    std::unique_ptr<X11HotkeyGrabs> grabs_;
    std::unique_ptr<X11CharacterTyper> typer_;
    std::unique_ptr<X11ListenerHandover> handover_;
    std::vector<KeyCode> firedKeycodes_;      // the fired combination's keys, while held
    std::vector<KeyCode> releasingKeycodes_;  // fired keys let go, whose release is still ours
    // Modifiers pressed again through XTest for keys the user holds: each goes up with its key.
    std::vector<KeyCode> pressedForUser_;
    bool handedOver_ = false;  // a newer listener has taken over
    bool wakeForHandover_ = false;
};

}  // namespace zelvar::listener
