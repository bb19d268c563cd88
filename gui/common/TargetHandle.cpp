/*
 * Maps the attached control's top-left corner into its window's coordinates, giving nothing once
 * the control is hidden or destroyed.
 */
#include "common/TargetHandle.h"

namespace zelvar::gui {

std::optional<QRect> TargetHandle::rectangle() const {
    if (control_.isNull() || !control_->isVisible()) {
        return std::nullopt;
    }
    const QWidget* window = control_->window();
    return QRect(control_->mapTo(window, QPoint(0, 0)), control_->size());
}

}  // namespace zelvar::gui
