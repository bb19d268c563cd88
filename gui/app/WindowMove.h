#pragma once

#include <QPointF>

class QWindow;

namespace zelvar::gui {

// Hands the window to the window manager for a move that the pointer pressed at `pressedAt`
// (global, in the window's own units) started: the window keeps its place against the pointer as
// it was at the press, however far the pointer has gone since. Each system has its own file.
void startWindowMove(QWindow* window, QPointF pressedAt);

}  // namespace zelvar::gui
