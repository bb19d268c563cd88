#pragma once

#include <QPoint>
#include <QSize>
#include <vector>

#include "app/ScreenInfo.h"

namespace zelvar::gui {

// Where a window of `windowSize` goes so that it sits in the middle of the work area of the
// display under the pointer, or of the primary display when no display holds the pointer.
QPoint centredWindowPosition(const std::vector<DisplayArea>& displays, const DisplayArea& primary,
                             QPoint pointer, QSize windowSize);

}  // namespace zelvar::gui
