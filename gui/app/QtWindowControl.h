/*
 * Declares the Qt implementation of WindowControl, which acts on a widget it is given and does not
 * own. Its one piece of state of its own is whether the size may change.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/WindowControl.h"

namespace zelvar::gui {

// Drives one top-level Qt widget.
class QtWindowControl : public WindowControl {
public:
    explicit QtWindowControl(QWidget& window);

    void hideSystemTitleBar() override;
    bool isFullScreen() const override;
    void leaveFullScreen() override;
    bool isMaximized() const override;
    void unmaximize() override;
    bool isMinimized() const override;
    void restore() override;
    QRect bounds() const override;
    void setSize(QSize size) override;
    void setPosition(QPoint topLeft) override;
    void setBackgroundColour(QColor colour) override;
    void setSkipTaskbar(bool skip) override;
    void showActivated() override;
    void focus() override;
    void setResizable(bool resizable) override;
    void setTitle(const QString& title) override;
    void startDragging(QPointF pressedAt) override;
    void minimize() override;
    void close() override;

private:
    // Changed flags take effect on a shown window only once it is shown again.
    void setFlags(Qt::WindowFlags flags);

    // Becomes null when the widget is destroyed; the methods use it directly, so the window must
    // outlive the calls.
    QPointer<QWidget> window_;
    // Chooses between resize() and setFixedSize() in setSize.
    bool resizable_ = true;
};

}  // namespace zelvar::gui
