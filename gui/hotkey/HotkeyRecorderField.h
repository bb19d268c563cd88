#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "common/StateFileTasks.h"
#include "hotkey/HotkeyRecording.h"

namespace zelvar::gui {

// The hotkey recorder field. Idle it shows the current hotkey; a click starts a recording of
// the keys held down together, which ends when the last of them is released: the text is
// checked, stored, and a notice says whether the listener must be started or restarted.
class HotkeyRecorderField : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyRecorderField(QWidget* parent = nullptr);

    bool isRecording() const { return recording_.isRecording(); }
    bool isHovered() const { return isHovered_; }
    const QString& hotkey() const { return hotkey_; }
    QString pendingText() const { return recording_.pendingText(); }
    // What the field shows now.
    QString shownText() const;
    // The same, as drawn: shortened in the middle where the field is too narrow for it.
    QString fittedText() const;

    // As wide as its text, but never wider than the row leaves it: a longer text is shown
    // shortened in the middle, whole in the tooltip.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static inline const QString kNoHotkeyText = QStringLiteral("No Hotkey Selected");
    static inline const QString kPressAKeyText = QStringLiteral("(press a key)");
    // Stands for a line break inside a stored hotkey.
    static inline const QString kLineBreakMark = QStringLiteral("\u23CE");
    static inline const QString kSaveFailedNotice = QStringLiteral("Could not save the hotkey: ");

signals:
    // The hotkey file now holds `hotkey` (empty: none), written from here.
    void stored(const QString& hotkey);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class StartedBy { Pointer, Keyboard };

    static bool isStartKey(const QKeyEvent& event);
    // Takes the keys the system kept from the window that came before `event`. True when they
    // ended the recording.
    bool takeMissedKeys(const QKeyEvent* event);
    void startRecording(StartedBy startedBy);
    void releaseFocusAfterRecording();
    // Acts on how the recording ended.
    void endRecording(const HotkeyRecording::End& end);
    void checkAndSave(const QString& text);
    void announce(const StateFileTasks::HotkeySave& save, const QString& text);
    void storeNoHotkey();
    void showUnsaved(const StateFileTasks::HotkeySave& save);
    void leaveRecording();
    void changed();
    void followPointer();
    QRect textArea() const;
    void updateToolTip();
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

    bool isHovered_ = false;
    QString hotkey_;
    HotkeyRecording recording_;
    bool pressedHere_ = false;
    StartedBy startedBy_ = StartedBy::Pointer;
    std::size_t recordingKeyEvents_ = 0;    // the recording's key events taken so far
    const QKeyEvent* missedKey_ = nullptr;  // the missed key being taken
    // The key pressed on the idle field to start a recording at its release.
    std::optional<int> startKey_;
};

}  // namespace zelvar::gui
