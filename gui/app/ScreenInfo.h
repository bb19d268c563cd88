#pragma once

#include <QPoint>
#include <vector>

#include "app/DisplayArea.h"

namespace zelvar::gui {

// The displays and the pointer, as far as centring the window needs them.
class ScreenInfo {
public:
    virtual ~ScreenInfo() = default;

    virtual DisplayArea primaryDisplay() const = 0;
    virtual std::vector<DisplayArea> displays() const = 0;
    virtual QPoint pointerPosition() const = 0;
};

}  // namespace zelvar::gui
