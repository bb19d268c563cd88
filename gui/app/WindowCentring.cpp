#include "app/WindowCentring.h"

#include <QRect>

namespace zelvar::gui {

namespace {

// A display's own rectangle. Where the system gives only the work area's corner, the rectangle
// starts there.
QRect displayRectangle(const DisplayArea& display) {
    const QPoint topLeft =
        display.fullPosition.value_or(display.visiblePosition.value_or(QPoint(0, 0)));
    return QRect(topLeft, display.fullSize);
}

}  // namespace

QPoint centredWindowPosition(const std::vector<DisplayArea>& displays, const DisplayArea& primary,
                             QPoint pointer, QSize windowSize) {
    const DisplayArea* current = &primary;
    for (const DisplayArea& display : displays) {
        // QRect::contains already means left <= x < right and top <= y < bottom.
        if (displayRectangle(display).contains(pointer)) {
            current = &display;
            break;
        }
    }
    const QSize area = current->visibleSize.value_or(current->fullSize);
    const QPoint origin =
        current->visiblePosition.value_or(current->fullPosition.value_or(QPoint(0, 0)));
    return QPoint(origin.x() + area.width() / 2 - windowSize.width() / 2,
                  origin.y() + area.height() / 2 - windowSize.height() / 2);
}

}  // namespace zelvar::gui
