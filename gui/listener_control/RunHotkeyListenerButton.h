#pragma once

#include <QAbstractButton>
#include <QRectF>
#include <QRegion>
#include <cstdint>
#include <set>

#include "listener_control/ListenerProcess.h"

namespace zelvar::gui {

class TargetHandle;

// The floating start/stop button. It shows whether the listener is believed to run (play look:
// green with a triangle; stop look: red with a square), starts the listener with the stored
// hotkey and stops the one that the PID file names.
class RunHotkeyListenerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RunHotkeyListenerButton(TargetHandle& runButtonTarget, QWidget* parent = nullptr);

    bool isRunning() const { return isRunning_; }

    // The round face within a button of `square`, its shadow around it.
    static QRectF faceWithin(const QRect& square);
    // The round face with its shadow in a button of `square`: all of it that is drawn and takes
    // the pointer.
    static QRegion outlineWithin(const QRect& square);

    static inline constexpr int kSide = 56;

    // What a screen reader calls the button in each look.
    static inline const QString kStartName = QStringLiteral("Start the hotkey listener");
    static inline const QString kStopName = QStringLiteral("Stop the hotkey listener");

    static inline const QString kNoHotkeyNotice =
        QStringLiteral("Please set a hotkey before running the listener.");
    static inline const QString kStartedNotice =
        QStringLiteral("Listner started, you can close this program now.");
    static inline const QString kStoppedNotice = QStringLiteral("Hotkey listener stopped.");
    static inline const QString kRunFailedNotice = QStringLiteral("Error running hotkey listener.");
    static inline const QString kNulInHotkeyNotice =
        QStringLiteral("Hotkey listener could not start: the stored hotkey holds a NUL character.");
    static inline const QString kLineBreakInHotkeyNotice =
        QStringLiteral("Hotkey listener could not start: the stored hotkey holds a line break.");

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
    static QString withoutFinalLineBreak(QString text);
    QRectF face() const { return faceWithin(rect()); }
    void press();
    void setRunning(bool running);
    void checkIfProcessIsRunning();
    void startZelvarHotkeyBackground();
    void killHotkeyListener();
    void killListenerTask(std::int64_t pid, ListenerProcess& listener);

    bool isRunning_ = false;
    // Listeners that this program's stop ended: their launches' failures are expected.
    std::set<std::int64_t> stoppedByUs_;
};

}  // namespace zelvar::gui
