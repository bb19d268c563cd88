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

bool contains(const std::vector<RecordedKey>& keys, const RecordedKey& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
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
    if (isRecording_) {
        return pendingText_.isEmpty() ? kPressAKeyText : pendingText_;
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
    return QSize(textWidth + 2 * (horizontalPadding(isRecording_) + kBorder),
                 metrics.height() + 2 * (kVerticalPadding + kBorder));
}

QSize HotkeyRecorderField::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("ctrl…a")) +
                     2 * (horizontalPadding(isRecording_) + kBorder),
                 sizeHint().height());
}

QRect HotkeyRecorderField::textArea() const {
    const int padding = horizontalPadding(isRecording_) + kBorder;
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
    const QColor border =
        isRecording_ ? theme::kRecording : (isHovered_ ? theme::kPrimary : theme::kQuietText);
    const QRectF box =
        QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0);
    painter.setPen(QPen(border, kBorder));
    painter.setBrush(isHovered_ ? theme::kPrimaryTint : QColor(Qt::transparent));
    painter.drawRoundedRect(box, kCornerRadius, kCornerRadius);
    if (hasFocus() && !isRecording_) {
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
    isRecording_ = true;
    startedBy_ = startedBy;
    pendingText_.clear();
    pressedKeys_.clear();
    heldKeys_.clear();
    recordingKeyEvents_ = 0;
    systemKeyPressed_ = false;
    setFocusPolicy(Qt::StrongFocus);
    setFocus(startedBy == StartedBy::Pointer ? Qt::MouseFocusReason : Qt::OtherFocusReason);
    // Every key the user presses is the recording's, a running listener's hotkey included: on
    // X11 this is an active grab, which outranks the listener's passive one.
    KeyboardCapture::begin(this);
    changed();
}

bool HotkeyRecorderField::event(QEvent* event) {
    if (isRecording_) {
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
    if (!isRecording_) {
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
    if (event->isAutoRepeat()) {
        return;
    }
    // Escape alone is the way out of a recording; after another key it is a key like any other.
    if (event->key() == Qt::Key_Escape && pressedKeys_.empty() && heldKeys_.empty()) {
        cancelRecording();
        return;
    }
    // Nothing is written, as at a cancel: the file keeps the hotkey it had, most likely the one
    // the user pressed.
    if (isListenersTyping(*event)) {
        cancelRecording(kRunningHotkeyNotice);
        return;
    }
    const bool levelChosen = std::any_of(heldKeys_.begin(), heldKeys_.end(),
                                         [](const RecordedKey& held) { return held.choosesLevel; });
    const RecordedKey key = RecordedKey::fromEvent(*event, levelChosen);
    if (!contains(pressedKeys_, key)) {
        pressedKeys_.push_back(key);
    }
    if (!contains(heldKeys_, key)) {
        heldKeys_.push_back(key);
    }
    pendingText_ = hotkeyText(pressedKeys_);
    changed();
}

// Where the desktop runs key bindings before any window sees the keys (sway), the running
// listener's hotkey never reaches the recording: the listener types ß instead. That ß comes
// without the modifiers that the user holds, which a ß the user presses would carry.
bool HotkeyRecorderField::isListenersTyping(const QKeyEvent& event) const {
    if (event.text() != QStringLiteral("\u00DF")) {
        return false;
    }
    return std::any_of(heldKeys_.begin(), heldKeys_.end(), [&](const RecordedKey& held) {
        const auto* modifier = held.key ? std::get_if<state::ModifierKey>(&*held.key) : nullptr;
        if (modifier == nullptr) {
            return false;
        }
        switch (*modifier) {
            case state::ModifierKey::Ctrl:
                return !event.modifiers().testFlag(Qt::ControlModifier);
            case state::ModifierKey::Shift:
                return !event.modifiers().testFlag(Qt::ShiftModifier);
            case state::ModifierKey::Alt:
                return !event.modifiers().testFlag(Qt::AltModifier);
            case state::ModifierKey::Meta:
                return !event.modifiers().testFlag(Qt::MetaModifier);
        }
        return false;
    });
}

void HotkeyRecorderField::keyReleaseEvent(QKeyEvent* event) {
    if (!isRecording_) {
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
    if (event->isAutoRepeat()) {
        return;
    }
    const RecordedKey key = RecordedKey::fromEvent(*event);
    heldKeys_.erase(std::remove(heldKeys_.begin(), heldKeys_.end(), key), heldKeys_.end());
    pendingText_ = hotkeyText(pressedKeys_);
    changed();
    if (heldKeys_.empty()) {
        finishRecording();
    }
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
        systemKeyPressed_ = systemKeyPressed_ || missed.pressed;
        missed.pressed ? keyPressEvent(&key) : keyReleaseEvent(&key);
        missedKey_ = nullptr;
        if (!isRecording_) {
            return true;
        }
    }
    ++recordingKeyEvents_;
    return false;
}

// The keyboard goes back to everyone; the field is again one that Tab reaches.
void HotkeyRecorderField::leaveRecording() {
    isRecording_ = false;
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

void HotkeyRecorderField::finishRecording() {
    // The server acts on such a key itself, before any grab: no listener could ever get it.
    if (systemKeyPressed_) {
        cancelRecording(kSystemKeyNotice.arg(pendingText_));
        return;
    }
    leaveRecording();
    hotkey_ = pendingText_;
    // An accepted text is announced once it is stored; a refusal's reason stays on screen, with
    // no start or restart notice: there is no new hotkey to start the listener with.
    checkAndSave(hotkey_);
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
        // Recorded anew, the running listener's own hotkey needs no restart (on X11 the
        // recording gets it before the listener).
        const bool alreadyInUse = listener && listener->arguments() == QStringList{text};
        openSimpleSnackBar(this, alreadyInUse ? kAlreadyInUseNotice
                                 : listener   ? kRestartNotice
                                              : kStartNotice);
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

// Nothing is written: the field and the file keep the hotkey they had (a recording leaves
// hotkey_ as it was).
void HotkeyRecorderField::cancelRecording(const QString& notice) {
    leaveRecording();
    pendingText_.clear();
    pressedKeys_.clear();
    heldKeys_.clear();
    releaseFocusAfterRecording();
    changed();
    openSimpleSnackBar(this, notice);
}

void HotkeyRecorderField::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (!isRecording_ || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    // Another program's window took the keyboard (a click there, as a rule): its keys are its
    // own, not the recording's, and the stored hotkey stays.
    // (From the event loop: a window that closes loses the focus too, and is gone by then.)
    if (event->reason() == Qt::ActiveWindowFocusReason) {
        QTimer::singleShot(0, this, [this] {
            if (isRecording_ && !isActiveWindow()) {
                cancelRecording();
            }
        });
        return;
    }
    clearAfterFocusLoss();
}

void HotkeyRecorderField::clearAfterFocusLoss() {
    leaveRecording();
    hotkey_.clear();
    pendingText_.clear();
    pressedKeys_.clear();
    heldKeys_.clear();
    storeNoHotkey();
    changed();
}

}  // namespace zelvar::gui
