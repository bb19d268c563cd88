#pragma once

#include <X11/Xlib.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "HotkeyTrigger.h"
#include "KeyboardLayer.h"
#include "X11CharacterTyper.h"
#include "X11HotkeyGrabs.h"
#include "X11ListenerHandover.h"
#include "X11ModifierMasks.h"

namespace zelvar::listener {

// The hotkey on an X11 display: passive grabs on the root window catch the press (so the focused
// window never sees it), and XTest types the text. It blocks in XNextEvent while it waits.
class X11KeyboardLayer final : public KeyboardLayer {
public:
    X11KeyboardLayer(std::u32string typedCharacters, std::ostream& diagnostics);
    ~X11KeyboardLayer() override;
    X11KeyboardLayer(const X11KeyboardLayer&) = delete;
    X11KeyboardLayer& operator=(const X11KeyboardLayer&) = delete;

    void waitForHotkey(const std::string& hotkey) override;
    void typeText(std::u32string_view text) override;

private:
    struct HeldKeycodes {
        std::vector<KeyCode> keycodes;
        int count;
    };

    void connect();
    void arm(bool firstTime);
    void drainKeyboardChanges();
    void rearmAfter(XEvent& change);
    bool isKeyboardChange(XEvent& event) const;
    bool heldKeysAreDown(std::size_t trigger) const;
    void waitForReleaseOfFiredKey();
    bool handOverIfAsked(const XEvent& event);

    std::u32string typedCharacters_;
    std::ostream& diagnostics_;
    Display* display_ = nullptr;
    Window root_ = 0;
    int xkbEventBase_ = -1;
    bool armed_ = false;
    std::string hotkey_;
    std::vector<HotkeyTrigger> triggers_;
    std::vector<std::vector<HeldKeycodes>> heldKeycodes_;  // per trigger
    X11ModifierMasks masks_;
    std::unique_ptr<X11HotkeyGrabs> grabs_;
    std::unique_ptr<X11CharacterTyper> typer_;
    std::unique_ptr<X11ListenerHandover> handover_;
    KeyCode firedKeycode_ = 0;
    bool handedOver_ = false;  // a newer listener holds the keys now
    bool wakeForHandover_ = false;
};

}  // namespace zelvar::listener
