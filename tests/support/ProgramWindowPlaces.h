#pragma once

#include <string>

#include "ClientWindow.h"

namespace zelvar::testing {

// The program's window as the end-to-end tests find it: its title, where the floating start/stop
// button's middle lies, a point of its face beside the symbol, and its two colours.
inline const std::string kProgramTitle = "Zelvar(\xC3\x9F) Hotkey Program";
constexpr int kButtonX = 400 - 16 - 28;
constexpr int kButtonY = 200 - 16 - 28;
constexpr int kFaceX = kButtonX - 16;
constexpr unsigned long kPlayColour = 0x4CAF50;
constexpr unsigned long kStopColour = 0xF44336;

// The button's face shows `colour` beside its symbol, wherever a notice has raised it to.
inline bool buttonShows(const ClientWindow& window, unsigned long colour) {
    for (int y = 60; y < 200; ++y) {
        if (window.colourAt(kFaceX, y) == colour) {
            return true;
        }
    }
    return false;
}

}  // namespace zelvar::testing
