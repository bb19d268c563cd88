#include "hotkey/HotkeyRecorderField.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "common/NoticeHost.h"
#include "common/StateFileTasks.h"
#include "common/Theme.h"
#include "hotkey/HotkeyCheck.h"
#include "hotkey/KeyboardCapture.h"
#include "hotkey/RecordedKey.h"
#include "listener_control/ListenerProbe.h"

namespace zelvar::gui {

namespace {

constexpr int kBorder = 2;
constexpr qreal kCornerRadius = 4;
constexpr int kVerticalPadding = 1;

int horizontalPadding(bool recording) {
    return recording ? 8 : 6;
}

}  // namespace

HotkeyRecorderField::HotkeyRecorderField(QWidget* parent)
    : QWidget(parent), hotkey_(StateFileTasks::startupHotkey()) {
    setObjectName(QStringLiteral("hotkeyRecorderField"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Tab reaches the field, and Space or Enter there starts a recording; a click starts one
    // anyway.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Current Hotkey"));
    setAccessibleDescription(shownText());
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QFont textFont = font();
    textFont.setPixelSize(14);
    setFont(textFont);
}

QString HotkeyRecorderField::shownText() const {
    if (recording_.isRecording()) {
        const QString pending = recording_.pendingText();
        return pending.isEmpty() ? kPressAKeyText : pending;
    }
    if (hotkey_.isEmpty()) {
        return kNoHotkeyText;
    }
    // A file edited by hand may hold a line break; the field is one line and shows where it is.
    QString shown = hotkey_;
    shown.replace(QStringLiteral("\r\n"), kLineBreakMark);
    shown.replace(u'\n', kLineBreakMark);
    shown.replace(u'\r', kLineBreakMark);
    return shown;
}

QSize HotkeyRecorderField::sizeHint() const {
    const QFontMetrics metrics(font());
    // The text's width rounded up, and a pixel more: eliding measures in fractions of a pixel and
    // would shorten a text given exactly its rounded width.
    const int textWidth =
        static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(shownText()))) + 1;
    return QSize(textWidth + 2 * (horizontalPadding(recording_.isRecording()) + kBorder),
                 metrics.height() + 2 * (kVerticalPadding + kBorder));
}

QSize HotkeyRecorderField::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("ctrl…a")) +
                     2 * (horizontalPadding(recording_.isRecording()) + kBorder),
                 sizeHint().height());
}

QRect HotkeyRecorderField::textArea() const {
    const int padding = horizontalPadding(recording_.isRecording()) + kBorder;
    return rect().adjusted(padding, kBorder + kVerticalPadding, -padding,
                           -kBorder - kVerticalPadding);
}

QString HotkeyRecorderField::fittedText() const {
    return QFontMetrics(font()).elidedText(shownText(), Qt::ElideMiddle, textArea().width());
}

void HotkeyRecorderField::changed() {
    setAccessibleDescription(shownText());
    updateGeometry();
    updateToolTip();
    update();
}

// The whole text, where the field shows it shortened.
void HotkeyRecorderField::updateToolTip() {
    setToolTip(fittedText() == shownText() ? QString() : shownText());
}

void HotkeyRecorderField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateToolTip();
    followPointer();
}

void HotkeyRecorderField::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    followPointer();
}

// A field that grows under the pointer or shrinks away from it gets no enter or leave event:
// the pointer did not move. Its look follows where the pointer now is.
void HotkeyRecorderField::followPointer() {
    if (!isVisible()) {
        return;
    }
    const bool over = QApplication::widgetAt(QCursor::pos()) == this;
    if (over != isHovered_) {
        isHovered_ = over;
        update();
    }
}

void HotkeyRecorderField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = recording_.isRecording()
                              ? theme::kRecording
                              : (isHovered_ ? theme::kPrimary : theme::kQuietText);
    const QRectF box =
        QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0);
    painter.setPen(QPen(border, kBorder));
    painter.setBrush(isHovered_ ? theme::kPrimaryTint : QColor(Qt::transparent));
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    if (hasFocus() && !recording_.isRecording()) {
        // The focus mark: the border doubled inwards in the focused outline's blue.
        painter.setPen(QPen(theme::kTitleBar, kBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
        painter.drawRoundedRect(box.adjusted(kBorder, kBorder, -kBorder, -kBorder),
                                kCornerRadius - 1, kCornerRadius - 1);
    }
    painter.setPen(isHovered_ ? theme::kPrimary : theme::kText);
    painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fittedText());
}

void HotkeyRecorderField::enterEvent(QEnterEvent*) {
    isHovered_ = true;
    changed();
}

void HotkeyRecorderField::leaveEvent(QEvent*) {
    isHovered_ = false;
    changed();
}

void HotkeyRecorderField::mousePressEvent(QMouseEvent*) {
    pressedHere_ = true;
}

void HotkeyRecorderField::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a press and a release on the field.
    if (pressedHere_ && rect().contains(event->position().toPoint())) {
        startRecording(StartedBy::Pointer);
    }
    pressedHere_ = false;
}

void HotkeyRecorderField::startRecording(StartedBy startedBy) {
    recording_.start();
    startedBy_ = startedBy;
    recordingKeyEvents_ = 0;
    setFocusPolicy(Qt::StrongFocus);
    setFocus(startedBy == StartedBy::Pointer ? Qt::MouseFocusReason : Qt::OtherFocusReason);
    // Every key the user presses is the recording's, a running listener's hotkey included: on
    // X11 this is an active grab, which outranks the listener's passive one.
    KeyboardCapture::begin(this);
    changed();
}

bool HotkeyRecorderField::event(QEvent* event) {
    if (recording_.isRecording()) {
        // While recording every key is the user's hotkey: no shortcut of the window and no
        // focus move by Tab may take it.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QWidget::event(event);
}

// Space, Enter or Return on the idle field: the recording starts when that key goes up, so the
// key itself is not recorded.
bool HotkeyRecorderField::isStartKey(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Space || event.key() == Qt::Key_Return ||
            event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void HotkeyRecorderField::keyPressEvent(QKeyEvent* event) {
    if (!recording_.isRecording()) {
        if (isStartKey(*event)) {
            event->accept();
            if (!event->isAutoRepeat()) {
                startKey_ = event->key();
            }
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (takeMissedKeys(event)) {
        return;  // they ended the recording
    }
    const std::optional<HotkeyRecording::End> end = recording_.press({
        .key = RecordedKey::fromEvent(*event, recording_.levelChosen()),
        .autoRepeat = event->isAutoRepeat(),
        .text = event->text(),
        .modifiers = event->modifiers(),
        .actedOnByServer = event == missedKey_,
    });
    end ? endRecording(*end) : changed();
}

void HotkeyRecorderField::keyReleaseEvent(QKeyEvent* event) {
    if (!recording_.isRecording()) {
        if (startKey_ && event->key() == *startKey_ && !event->isAutoRepeat()) {
            event->accept();
            startKey_.reset();
            startRecording(StartedBy::Keyboard);
            return;
        }
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (takeMissedKeys(event)) {
        return;  // they ended the recording
    }
    const std::optional<HotkeyRecording::End> end =
        recording_.release(RecordedKey::fromEvent(*event), event->isAutoRepeat());
    end ? endRecording(*end) : changed();
}

// Keys the system took before the window (a console switch at the Ctrl+Alt level) come in their
// place, before the key events that followed them.
bool HotkeyRecorderField::takeMissedKeys(const QKeyEvent* event) {
    if (event == missedKey_) {
        return false;  // one of them
    }
    for (const MissedKey& missed : KeyboardCapture::takeMissedKeys(recordingKeyEvents_)) {
        QKeyEvent key(missed.pressed ? QEvent::KeyPress : QEvent::KeyRelease, missed.qtKey,
                      missed.modifiers, missed.scanCode, missed.nativeKey, 0);
        missedKey_ = &key;
        missed.pressed ? keyPressEvent(&key) : keyReleaseEvent(&key);
        missedKey_ = nullptr;
        if (!recording_.isRecording()) {
            return true;
        }
    }
    ++recordingKeyEvents_;
    return false;
}

// The keyboard goes back to everyone; the field is again one that Tab reaches.
void HotkeyRecorderField::leaveRecording() {
    startKey_.reset();
    KeyboardCapture::end(this);
    setFocusPolicy(Qt::TabFocus);
}

// A recording started by a click gives the focus back to no one; one started from the
// keyboard keeps it on the field, so that Tab goes on from here.
void HotkeyRecorderField::releaseFocusAfterRecording() {
    if (startedBy_ == StartedBy::Pointer) {
        clearFocus();
    }
}

void HotkeyRecorderField::endRecording(const HotkeyRecording::End& end) {
    leaveRecording();
    switch (end.kind) {
        case HotkeyRecording::End::Kind::Finished:
            hotkey_ = end.hotkey;
            // An accepted text is announced once it is stored; a refusal's reason stays on
            // screen, with no start or restart notice: there is no new hotkey to start the
            // listener with.
            checkAndSave(hotkey_);
            break;
        case HotkeyRecording::End::Kind::Cancelled:
            // Nothing is written: the field and the file keep the hotkey they had.
            openSimpleSnackBar(this, end.notice);
            break;
        case HotkeyRecording::End::Kind::Cleared:
            hotkey_.clear();
            storeNoHotkey();
            changed();
            return;  // the focus is already elsewhere
    }
    // The end of a recording is no loss of focus.
    releaseFocusAfterRecording();
    changed();
}

// Accepted and stored: whether the listener must be started or restarted, and what the hotkey
// takes from typing. Not stored: why, and the field shows what the file holds.
void HotkeyRecorderField::announce(const StateFileTasks::HotkeySave& save, const QString& text) {
    if (!save.error.isEmpty()) {
        showUnsaved(save);
        return;
    }
    emit stored(text);
    findListener(this, [this, text](std::shared_ptr<ListenerProcess> listener) {
        openSimpleSnackBar(
            this, HotkeyRecording::storedNotice(
                      text, listener ? std::optional(listener->arguments()) : std::nullopt));
        if (const std::optional<QString> taken = hotkeyTakesTyping(text)) {
            openSnackBarAfterOthers(this, *taken);
        }
    });
}

void HotkeyRecorderField::checkAndSave(const QString& text) {
    if (checkHotkey(this, text)) {
        StateFileTasks::saveHotkey(
            text, this,
            [this, text](const StateFileTasks::HotkeySave& save) { announce(save, text); });
        return;
    }
    hotkey_.clear();
    storeNoHotkey();
}

// A cleared hotkey that cannot be written is still in its file.
void HotkeyRecorderField::storeNoHotkey() {
    StateFileTasks::saveHotkey(QString(), this, [this](const StateFileTasks::HotkeySave& save) {
        if (!save.error.isEmpty()) {
            showUnsaved(save);
            return;
        }
        emit stored(QString());
    });
}

// The field shows what the file holds, and the notice why it holds no more.
void HotkeyRecorderField::showUnsaved(const StateFileTasks::HotkeySave& save) {
    hotkey_ = save.fileHolds;
    changed();
    openSimpleSnackBar(this, kSaveFailedNotice + save.error);
}

void HotkeyRecorderField::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (!recording_.isRecording() || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    // Another program's window took the keyboard (a click there, as a rule): its keys are its
    // own, not the recording's.
    // (From the event loop: a window that closes loses the focus too, and is gone by then.)
    if (event->reason() == Qt::ActiveWindowFocusReason) {
        QTimer::singleShot(0, this, [this] {
            if (!isActiveWindow()) {
                if (const auto end = recording_.otherWindowTookKeyboard()) {
                    endRecording(*end);
                }
            }
        });
        return;
    }
    if (const auto end = recording_.focusLost()) {
        endRecording(*end);
    }
}

}  // namespace zelvar::gui
