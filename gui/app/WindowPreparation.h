#pragma once

#include "app/ScreenInfo.h"
#include "app/WindowControl.h"

namespace zelvar::gui {

// Brings the window from whatever state it comes up in to a normal, frameless window of the
// program's size in the middle of the display under the pointer, then starts the ready action
// without waiting for it.
void prepareWindow(WindowControl& window, const ScreenInfo& screens);

// Shows the window activated with the keyboard focus, fixes its size and gives it its title.
void runReadyAction(WindowControl& window);

// Starts the preparation from the event loop and returns at once. Both objects must outlive it.
void startWindowPreparation(WindowControl& window, const ScreenInfo& screens);

}  // namespace zelvar::gui
