#pragma once

#include <QPoint>
#include <QSize>
#include <optional>
#include <vector>

namespace zelvar::gui {

// One display as the screen information knows it. The visible area is the work area without
// the taskbar; a system may not know it.
struct DisplayArea {
    QSize fullSize;
    std::optional<QPoint> fullPosition;
    std::optional<QPoint> visiblePosition;
    std::optional<QSize> visibleSize;
};

// The displays and the pointer, as far as centring the window needs them.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;

    virtual DisplayArea primaryDisplay() const = 0;
    virtual std::vector<DisplayArea> displays() const = 0;
    virtual QPoint pointerPosition() const = 0;
};

}  // namespace zelvar::gui
