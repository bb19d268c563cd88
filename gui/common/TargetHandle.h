#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

namespace zelvar::gui {

// Points at one control of the page so that others can find where it is on screen.
class TargetHandle {
public:
    void attach(QWidget* control) { control_ = control; }

    // The control's rectangle relative to the window's content, or nothing while it is not shown.
    std::optional<QRect> rectangle() const {
        if (control_.isNull() || !control_->isVisible()) {
            return std::nullopt;
        }
        return QRect(control_->mapTo(control_->window(), QPoint(0, 0)), control_->size());
    }

private:
    QPointer<QWidget> control_;
};

}  // namespace zelvar::gui
