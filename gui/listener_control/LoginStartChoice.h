#pragma once

#include <QString>
#include <QToolButton>

namespace zelvar::gui {

// The title bar's "Start at login" switch. Its state is the system's: on while the system's entry
// starts this folder's listener, read afresh at start and after every change. Turning it on
// writes the entry, which starts the listener with whatever hotkey is stored at login; while it
// is on, a recording that leaves no usable hotkey turns it off.
class LoginStartChoice : public QToolButton {
    Q_OBJECT
public:
    explicit LoginStartChoice(QWidget* parent = nullptr);

    // Why the switch shows off although an entry is there; empty when it is on or there is none.
    const QString& reason() const { return reason_; }

    static inline const QString kName = QStringLiteral("Start at login");
    // %1: the hotkey.
    static inline const QString kOnNotice =
        QStringLiteral("The listener will start at login with %1.");
    static inline const QString kOffNotice =
        QStringLiteral("The listener will no longer start at login.");
    static inline const QString kNoHotkeyNotice =
        QStringLiteral("Record a hotkey first: the listener starts at login with it.");
    static inline const QString kHotkeyGoneNotice = QStringLiteral(
        "The listener will no longer start at login: there is no hotkey to start it with.");
    static inline const QString kRefusedNotice =
        QStringLiteral("The listener cannot start at login with this hotkey: ");
    static inline const QString kNotWrittenNotice =
        QStringLiteral("Could not set the listener to start at login: ");
    static inline const QString kNotRemovedNotice =
        QStringLiteral("Could not stop the listener starting at login: ");
    // %1: the program the entry starts.
    static inline const QString kMovedNotice =
        QStringLiteral("Start at login is off: its entry starts %1, which is not there any more.");

public slots:
    // The recorder stored `hotkey` (empty: it stores none).
    void hotkeyStored(const QString& hotkey);

protected:
    // A click asks the system for the other state; the switch shows what the system then holds.
    void nextCheckState() override;

private:
    enum class Reading { Quiet, SayWhyOff };
    // `hotkey`: the one stored, for the tip; empty when not known.
    void readEntry(Reading reading, const QString& hotkey);
    void turnOn(const QString& hotkey);
    void turnOff(const QString& notice, bool afterOthers);
    void showState(bool on, const QString& hotkey);

    QString reason_;
};

}  // namespace zelvar::gui
