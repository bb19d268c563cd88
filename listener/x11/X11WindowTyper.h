#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <string_view>

#include "X11CharacterTyper.h"

namespace zelvar::listener {

// Types into the focused X11 window for a desktop that owns the keyboard itself (GNOME's Wayland
// session, whose X11 windows run through XWayland): the modifiers the window holds (those of the
// hotkey) are let go through XTest around the text and pressed again after it, so that the text
// arrives as text and not as a shortcut, and the window holds what the person holds.
class X11WindowTyper {
public:
    // Throws ListenerFailure(kDisplayUnavailable) when the display cannot be opened.
    X11WindowTyper(const std::string& displayName, std::u32string characters);
    ~X11WindowTyper();
    X11WindowTyper(const X11WindowTyper&) = delete;
    X11WindowTyper& operator=(const X11WindowTyper&) = delete;

    void type(std::u32string_view text);

private:
    Display* display_ = nullptr;
    std::unique_ptr<X11CharacterTyper> typer_;
};

}  // namespace zelvar::listener
