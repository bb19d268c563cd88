#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <QRegion>

#include "listener_control/ListenerControl.h"

namespace zelvar::gui {

class TargetHandle;

// The floating start/stop button. It shows whether the listener runs (play look: green with a
// triangle; stop look: red with a square) and the notices of its control, which starts, stops
// and follows the listener; a press goes to the control.
class RunHotkeyListenerButton : public QAbstractButton {
    Q_OBJECT
public:
    // Without a `control`, the system's own, owned by the button.
    explicit RunHotkeyListenerButton(TargetHandle& runButtonTarget, QWidget* parent = nullptr,
                                     ListenerControl* control = nullptr);

    bool isRunning() const;
    ListenerControl& control() const { return *control_; }

    // The round face within a button of `square`, its shadow around it.
    static QRectF faceWithin(const QRect& square);
    // The round face with its shadow in a button of `square`: all of it that is drawn and takes
    // the pointer.
    static QRegion outlineWithin(const QRect& square);

    static inline constexpr int kSide = 56;

    // What a screen reader calls the button in each look.
    static inline const QString kStartName = QStringLiteral("Start the hotkey listener");
    static inline const QString kStopName = QStringLiteral("Stop the hotkey listener");

signals:
    // The look changed; for those who watch it.
    void runningChanged(bool running);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Only the round face is the button; the corners of its square are the page beneath.
    bool hitButton(const QPoint& position) const override;
    QSize sizeHint() const override { return QSize(kSide, kSide); }
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF face() const { return faceWithin(rect()); }
    void showLook(bool running);

    ListenerControl* control_;
};

}  // namespace zelvar::gui
