#include <cstdlib>

#include "DesktopSession.h"
#include "GnomeKeyboardLayer.h"
#include "PlatformKeyboard.h"
#include "SwayKeyboardLayer.h"
#include "X11KeyboardLayer.h"

namespace zelvar::listener {

// sway names its IPC socket to the programs of its session, and GNOME its desktop; elsewhere the
// keyboard is X11's, XWayland's on other Wayland desktops.
std::unique_ptr<KeyboardLayer> makePlatformKeyboard(std::u32string typedCharacters,
                                                    ReportLines& diagnostics,
                                                    ReportLines& reports) {
    if (state::isSwaySession()) {
        return std::make_unique<SwayKeyboardLayer>(std::getenv("SWAYSOCK"),
                                                   std::move(typedCharacters));
    }
    if (state::isGnomeWaylandSession()) {
        return std::make_unique<GnomeKeyboardLayer>(typedCharacters, reports);
    }
    return std::make_unique<X11KeyboardLayer>(std::move(typedCharacters), diagnostics, reports);
}

}  // namespace zelvar::listener
