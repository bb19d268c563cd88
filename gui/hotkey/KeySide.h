#pragma once

class QKeyEvent;

namespace zelvar::gui {

// Whether a modifier key event comes from the right-hand key of its pair. Each system tells it
// its own way; each has its own file.
bool isRightHandKey(const QKeyEvent& event);

}  // namespace zelvar::gui
