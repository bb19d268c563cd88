#pragma once

#include <functional>

class QWidget;

namespace zelvar::gui {

// Calls `action` from the event loop once `widget` or one of its children has been painted for
// the first time, so that work the first frame does not need waits until that frame is on
// screen. Not called when the widget goes first.
void afterFirstPaint(QWidget* widget, std::function<void()> action);

}  // namespace zelvar::gui
