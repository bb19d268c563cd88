#pragma once

#include <QStringList>

#include "app/WindowControl.h"

namespace zelvar::gui::testing {

// A window that only remembers: what was asked of it, in order, and the state that follows.
class FakeWindowControl : public WindowControl {
public:
    QStringList calls;
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    bool visible = false;
    bool resizable = true;
    bool framed = true;
    bool skipsTaskbar = true;
    bool focused = false;
    QColor background = Qt::white;
    QString title;
    QRect geometry{0, 0, 640, 480};

    void hideSystemTitleBar() override { record("hideSystemTitleBar"), framed = false; }
    bool isFullScreen() const override { return fullScreen; }
    void leaveFullScreen() override { record("leaveFullScreen"), fullScreen = false; }
    bool isMaximized() const override { return maximized; }
    void unmaximize() override { record("unmaximize"), maximized = false; }
    bool isMinimized() const override { return minimized; }
    void restore() override { record("restore"), minimized = false; }
    QRect bounds() const override {
        // A window that is not in its normal state reports the size of that state.
        if (fullScreen || maximized) {
            return QRect(0, 0, 1920, 1080);
        }
        // geometry is left alone while the window is full screen or maximised, so unmaximize()
        // brings back the earlier size, 640 by 480 at first.
        return geometry;
    }
    void setSize(QSize size) override {
        record(QStringLiteral("setSize %1x%2").arg(size.width()).arg(size.height()));
        // A full-screen or maximised window keeps the size of that state.
        if (resizable && !fullScreen && !maximized) {
            geometry.setSize(size);
        }
    }
    void setPosition(QPoint topLeft) override {
        record(QStringLiteral("setPosition %1,%2").arg(topLeft.x()).arg(topLeft.y()));
        if (!fullScreen && !maximized) {
            geometry.moveTopLeft(topLeft);
        }
    }
    void setBackgroundColour(QColor colour) override {
        // Eight hex digits with alpha first, padded with zeros: white is recorded as ffffffff,
        // opaque red as ffff0000.
        record(QStringLiteral("setBackgroundColour %1").arg(colour.rgba(), 8, 16, QChar('0')));
        background = colour;
    }
    void setSkipTaskbar(bool skip) override {
        // The flag is recorded as a number, so true gives "setSkipTaskbar 1".
        record(QStringLiteral("setSkipTaskbar %1").arg(skip)), skipsTaskbar = skip;
    }
    void showActivated() override {
        record("showActivated"), visible = true;
        minimized = false;
    }
    // Focus is only gained by a window that is visible and not minimised. Called before
    // showActivated() on a new fake, this is recorded but leaves focused false.
    void focus() override { record("focus"), focused = visible && !minimized; }
    void setResizable(bool value) override {
        record(QStringLiteral("setResizable %1").arg(value)), resizable = value;
    }
    void setTitle(const QString& text) override { record("setTitle " + text), title = text; }
    void startDragging(QPointF) override { record("startDragging"); }
    void minimize() override { record("minimize"), minimized = true; }
    void close() override { record("close"), visible = false; }

    // Compares whole entries, arguments included: after setSize(400, 200), "setSize 400x200"
    // counts 1 and "setSize" counts 0.
    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }

private:
    void record(const QString& call) { calls.append(call); }
};

}  // namespace zelvar::gui::testing
