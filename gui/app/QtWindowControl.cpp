/*
 * Carries out window requests on one QWidget, mostly by passing them straight to Qt. The
 * exceptions are flag changes, which have to bring a shown window back, and size changes, which
 * depend on whether the window is resizable at the moment.
 */
#include "app/QtWindowControl.h"

#include "app/WindowMove.h"

#include <QWindow>

namespace zelvar::gui {

QtWindowControl::QtWindowControl(QWidget& window) : window_(&window) {}

void QtWindowControl::setFlags(Qt::WindowFlags flags) {
    // Skipping unchanged flags spares a shown window from being hidden and shown again.
    if (window_->windowFlags() == flags) {
        return;
    }
    // Read first, because setWindowFlags hides the window.
    const bool wasVisible = window_->isVisible();
    window_->setWindowFlags(flags);
    if (wasVisible) {
        window_->show();
    }
}

void QtWindowControl::hideSystemTitleBar() {
    setFlags(window_->windowFlags() | Qt::FramelessWindowHint);
}

bool QtWindowControl::isFullScreen() const {
    return window_->isFullScreen();
}

void QtWindowControl::leaveFullScreen() {
    // Clearing one bit keeps the others, so a window that was also maximized stays so.
    window_->setWindowState(window_->windowState() & ~Qt::WindowFullScreen);
}

bool QtWindowControl::isMaximized() const {
    return window_->isMaximized();
}

void QtWindowControl::unmaximize() {
    window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
}

bool QtWindowControl::isMinimized() const {
    return window_->isMinimized();
}

void QtWindowControl::restore() {
    // A window minimized while maximized comes back maximized.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
}

QRect QtWindowControl::bounds() const {
    return window_->geometry();
}

void QtWindowControl::setSize(QSize size) {
    if (resizable_) {
        window_->resize(size);
    } else {
        // With the size fixed, resize() would be held to the old limits; this moves both limits
        // along with the size.
        window_->setFixedSize(size);
    }
}

void QtWindowControl::setPosition(QPoint topLeft) {
    window_->move(topLeft);
}

void QtWindowControl::setBackgroundColour(QColor colour) {
    // A see-through window needs the attribute before its native window exists.
    window_->setAttribute(Qt::WA_TranslucentBackground, colour.alpha() < 255);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, colour);
    window_->setPalette(palette);
}

void QtWindowControl::setSkipTaskbar(bool skip) {
    // A tool window is the one kind that the taskbars of Windows and X11 desktops leave out.
    const Qt::WindowFlags others = window_->windowFlags() & ~Qt::WindowType_Mask;
    // Just the window type is replaced: hints such as FramelessWindowHint survive, so a hidden
    // title bar stays hidden.
    setFlags(others | (skip ? Qt::Tool : Qt::Window));
}

void QtWindowControl::showActivated() {
    // show() alone would leave a minimized window minimized.
    if (window_->isMinimized()) {
        restore();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void QtWindowControl::focus() {
    window_->activateWindow();
}

void QtWindowControl::setResizable(bool resizable) {
    resizable_ = resizable;
    if (resizable) {
        // Lifts the limits that setFixedSize left, which would otherwise keep holding the window
        // to one size.
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        window_->setFixedSize(window_->size());
    }
}

void QtWindowControl::setTitle(const QString& title) {
    window_->setWindowTitle(title);
}

void QtWindowControl::startDragging(QPointF pressedAt) {
    // The native window handle is null until the window has been created, and a full-screen window
    // is not to be moved.
    if (window_->isFullScreen() || window_->windowHandle() == nullptr) {
        return;
    }
    startWindowMove(window_->windowHandle(), pressedAt);
}

void QtWindowControl::minimize() {
    window_->showMinimized();
}

void QtWindowControl::close() {
    window_->close();
}

}  // namespace zelvar::gui
