#pragma once

#include "app/ScreenInfo.h"

namespace zelvar::gui {

// The displays as Qt reports them, in logical pixels.
class QtScreenInfo : public ScreenInfo {
public:
    DisplayArea primaryDisplay() const override;
    std::vector<DisplayArea> displays() const override;
    QPoint pointerPosition() const override;
};

}  // namespace zelvar::gui
