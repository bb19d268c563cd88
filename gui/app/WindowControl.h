#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace zelvar::gui {

// What the program asks of the window it lives in. The Qt implementation drives the real window;
// tests put a recording fake in its place.
class WindowControl {
public:
    virtual ~WindowControl() = default;

    virtual void hideSystemTitleBar() = 0;
    virtual bool isFullScreen() const = 0;
    virtual void leaveFullScreen() = 0;
    virtual bool isMaximized() const = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() const = 0;
    virtual void restore() = 0;
    virtual QRect bounds() const = 0;
    virtual void setSize(QSize size) = 0;
    virtual void setPosition(QPoint topLeft) = 0;
    virtual void setBackgroundColour(QColor colour) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void showActivated() = 0;
    virtual void focus() = 0;
    virtual void setResizable(bool resizable) = 0;
    virtual void setTitle(const QString& title) = 0;
    // Lets the system move the window with the pointer until the button is released, keeping
    // its place against the pointer as it was at the press at `pressedAt` (global).
    virtual void startDragging(QPointF pressedAt) = 0;
    virtual void minimize() = 0;
    virtual void close() = 0;
};

}  // namespace zelvar::gui
