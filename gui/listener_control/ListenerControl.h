#pragma once

#include <QObject>
#include <QString>

namespace zelvar::gui {

// Starts, stops and follows the listener that the start/stop button stands for. The button shows
// isRunning() and the notices; this decides them.
class ListenerControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRunning() const { return isRunning_; }

    // Whether a listener of this folder runs already, once, when the window first shows.
    virtual void findRunning() = 0;
    // A press of the button: the look flips at once, before any outcome is known.
    void toggle();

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
    static inline const QString kTakenOverNotice = QStringLiteral(
        "Hotkey listener stopped: a listener started elsewhere took over the hotkey.");
    static inline const QString kEndedFromOutsideNotice =
        QStringLiteral("Hotkey listener stopped: another program ended it.");
    static inline const QString kEndedNotice = QStringLiteral("Hotkey listener has ended.");

signals:
    void runningChanged(bool running);
    // A notice for the user, to be shown at once.
    void notice(const QString& text);

protected:
    virtual void start() = 0;
    virtual void stop() = 0;
    void setRunning(bool running);

private:
    bool isRunning_ = false;
};

}  // namespace zelvar::gui
