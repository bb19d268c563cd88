#include "DesktopSession.h"
#include "LoadedKeyboardLayer.h"
#include "PlatformKeyboard.h"
#include "X11KeyboardLayer.h"

namespace zelvar::listener {

// sway names its IPC socket to the programs of its session, and GNOME and Plasma their desktop;
// elsewhere the keyboard is X11's, XWayland's on other Wayland desktops. The Wayland desktops'
// layers are modules of their own: an X11 session does not load their libraries.
std::unique_ptr<KeyboardLayer> makePlatformKeyboard(std::u32string typedCharacters,
                                                    ReportLines& diagnostics,
                                                    ReportLines& reports) {
    if (state::isSwaySession()) {
        return std::make_unique<LoadedKeyboardLayer>(
            "sway", LayerSetting{std::move(typedCharacters), &diagnostics, &reports});
    }
    if (state::isGnomeWaylandSession()) {
        return std::make_unique<LoadedKeyboardLayer>(
            "gnome", LayerSetting{std::move(typedCharacters), &diagnostics, &reports});
    }
    if (state::isPlasmaWaylandSession()) {
        return std::make_unique<LoadedKeyboardLayer>(
            "plasma", LayerSetting{std::move(typedCharacters), &diagnostics, &reports});
    }
    return std::make_unique<X11KeyboardLayer>(std::move(typedCharacters), diagnostics, reports);
}

}  // namespace zelvar::listener
