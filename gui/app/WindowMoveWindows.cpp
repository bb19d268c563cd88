#include <QWindow>

#include "app/WindowMove.h"

namespace zelvar::gui {

// Windows moves the window from where the pointer is when the move starts, within the press's
// own handling: nothing is lost.
void startWindowMove(QWindow* window, QPointF) {
    window->startSystemMove();
}

}  // namespace zelvar::gui
