#pragma once

#include <X11/Xlib.h>

#include <set>
#include <string_view>

#include "KeyOutput.h"
#include "X11CharacterTyper.h"

namespace zelvar::listener {

// A replay's keys and text, typed through XTest; it notes the keys our device holds at the end
// (`pressed`, starting from those it held before) and those it pressed at all.
class X11ReplayOutput final : public KeyOutput {
public:
    X11ReplayOutput(X11CharacterTyper& typer, std::u32string_view text, bool capsLock,
                    std::set<KeyCode> pressed)
        : typer_(typer), text_(text), capsLock_(capsLock), pressed_(std::move(pressed)) {}

    void send(PlatformKey key, bool down) override;
    void typeText() override;

    const std::set<KeyCode>& pressed() const { return pressed_; }
    const std::set<KeyCode>& pressedAny() const { return pressedAny_; }

private:
    X11CharacterTyper& typer_;
    std::u32string_view text_;
    bool capsLock_;
    std::set<KeyCode> pressed_;
    std::set<KeyCode> pressedAny_;
};

}  // namespace zelvar::listener
