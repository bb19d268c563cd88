#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

namespace zelvar::gui {

// One display as the screen information knows it. The visible area is the work area without
// the taskbar; a system may not know it.
struct DisplayArea {
    QSize fullSize;
    std::optional<QPoint> fullPosition;
    std::optional<QPoint> visiblePosition;
    std::optional<QSize> visibleSize;
};

}  // namespace zelvar::gui
