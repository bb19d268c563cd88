#include "listener_control/RunHotkeyListenerButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <iostream>
#include <memory>

#include "DesktopSession.h"
#include "common/AfterFirstPaint.h"
#include "common/NoticeHost.h"
#include "common/StateFileTasks.h"
#include "common/TargetHandle.h"
#include "common/Theme.h"
#include "listener_control/CommandWords.h"
#include "listener_control/ListenerFailureNotice.h"
#include "listener_control/ListenerProbe.h"
#include "listener_control/ShellCommandRunner.h"
#include "listener_control/TaskCommands.h"

namespace zelvar::gui {

namespace {

constexpr int kShadow = 3;

void print(const QString& line) {
    std::cout << line.toStdString() << std::endl;
}

}  // namespace

RunHotkeyListenerButton::RunHotkeyListenerButton(TargetHandle& runButtonTarget, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("runHotkeyListenerButton"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(kStartName);
    runButtonTarget.attach(this);
    connect(this, &QAbstractButton::clicked, this, &RunHotkeyListenerButton::press);
    // Asking the system for its tasks starts a program: the window is drawn first.
    afterFirstPaint(this, [this] { checkIfProcessIsRunning(); });
}

void RunHotkeyListenerButton::setRunning(bool running) {
    if (isRunning_ == running) {
        return;
    }
    isRunning_ = running;
    setAccessibleName(running ? kStopName : kStartName);
    update();
    emit runningChanged(running);
}

void RunHotkeyListenerButton::press() {
    // The look flips at once; the operation's effects all come later.
    if (isRunning_) {
        killHotkeyListener();
        setRunning(false);
    } else {
        startZelvarHotkeyBackground();
        setRunning(true);
    }
}

// Editors end a file with a line break (LF or CRLF); one is no part of the hotkey. The file is
// left as it stands.
QString RunHotkeyListenerButton::withoutFinalLineBreak(QString text) {
    if (text.endsWith(QStringLiteral("\r\n"))) {
        text.chop(2);
    } else if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

void RunHotkeyListenerButton::checkIfProcessIsRunning() {
    isProcessRunning(this, [this](bool running) { setRunning(running); });
}

void RunHotkeyListenerButton::startZelvarHotkeyBackground() {
    auto* runner = new ShellCommandRunner(this);
    StateFileTasks::loadCurrentHotkeyAndPrint(this, [this, runner](const QString& storedHotkey) {
        const QString hotkey = withoutFinalLineBreak(storedHotkey);
        if (hotkey.isEmpty()) {
            runner->deleteLater();
            setRunning(false);
            openSimpleSnackBar(this, kNoHotkeyNotice);
            return;
        }
        // A command line cannot carry a NUL (the listener would get the text cut short there), and
        // a line break ends the command (the rest would be a command of its own).
        const bool hasNul = hotkey.contains(QChar(u'\0'));
        if (hasNul || hotkey.contains(u'\n') || hotkey.contains(u'\r')) {
            runner->deleteLater();
            setRunning(false);
            print(kRunFailedNotice);
            openSimpleSnackBar(this, hasNul ? kNulInHotkeyNotice : kLineBreakInHotkeyNotice);
            return;
        }
        // Through XWayland the listener reaches X11 windows only: the user hears it here, where
        // the listener is started, not only on its error output.
        openSimpleSnackBar(
            this, state::reachesOnlyX11Windows()
                      ? kStartedNotice + u' ' + QString::fromStdString(state::kWaylandLimit)
                      : kStartedNotice);
        auto listener = std::make_shared<std::int64_t>(0);
        runner->run(
            TaskCommands::listenerProgram() + u' ' + quoteAsOneWord(hotkey),
            [this, runner, listener, hotkey](const ShellCommandRunner::Outcome& outcome) {
                runner->deleteLater();
                if (outcome.succeeded) {
                    return;  // it gave way to a newer listener
                }
                print(kRunFailedNotice);
                if (stoppedByUs_.count(*listener) != 0) {
                    return;  // our own stop ended it, as the user asked
                }
                print(outcome.failure);
                // No listener runs for the stop look to stand for.
                openSimpleSnackBar(
                    this, outcome.programMissing
                              ? listenerMissingNotice(TaskCommands::listenerProgram(),
                                                      QCoreApplication::applicationDirPath())
                              : listenerFailureNotice(outcome.exitCode, hotkey));
                setRunning(false);
            },
            [listener](qint64 pid) { *listener = pid; });
    });
}

void RunHotkeyListenerButton::killHotkeyListener() {
    StateFileTasks::loadPID(this, [this](std::optional<std::int64_t> number) {
        const std::optional<std::int64_t> pid = processNumber(number);
        if (!pid) {
            print(QStringLiteral("No PID found to kill."));
            return;
        }
        // The PID file may be stale and its number taken by another program, or name another
        // folder's listener: only this folder's is ended, and the process checked is the one
        // ended.
        QString error;
        std::optional<ListenerProcess> listener = holdListener(*pid, error);
        if (!listener) {
            print(error.isEmpty()
                      ? QStringLiteral("No hotkey listener runs as process %1; nothing to stop.")
                            .arg(*pid)
                      : QStringLiteral("Error killing hotkey listener: ") + error);
            return;
        }
        killListenerTask(*pid, *listener);
    });
}

void RunHotkeyListenerButton::killListenerTask(std::int64_t pid, ListenerProcess& listener) {
    stoppedByUs_.insert(pid);
    print(QStringLiteral("$ ") + TaskCommands::killCommand(pid));
    QString failure;
    if (listener.end(failure)) {
        openSimpleSnackBar(this, kStoppedNotice);
    } else {
        print(QStringLiteral("Error killing hotkey listener: ") + failure);
    }
}

QRectF RunHotkeyListenerButton::faceWithin(const QRect& square) {
    return QRectF(square).adjusted(kShadow, kShadow - 1, -kShadow, -kShadow - 1);
}

QRegion RunHotkeyListenerButton::outlineWithin(const QRect& square) {
    // The widest of the shadow's rings, below, and a pixel for its soft edge.
    return QRegion(
        faceWithin(square).adjusted(-kShadow, -kShadow + 1, kShadow, kShadow + 1).toAlignedRect(),
        QRegion::Ellipse);
}

void RunHotkeyListenerButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The square's corners are not the button's: a click there reaches what lies beneath.
    setMask(outlineWithin(rect()));
}

bool RunHotkeyListenerButton::hitButton(const QPoint& position) const {
    const QRectF circle = face();
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - circle.center();
    const qreal radius = circle.width() / 2;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void RunHotkeyListenerButton::keyPressEvent(QKeyEvent* event) {
    // Space is the button's own key; Enter presses it as well, as on any push button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (!event->isAutoRepeat()) {
            click();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void RunHotkeyListenerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = this->face();

    // A soft shadow below the raised button.
    for (int ring = kShadow; ring > 0; --ring) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 22));
        painter.drawEllipse(face.adjusted(-ring + 1, -ring + 2, ring - 1, ring));
    }
    QColor background = isRunning_ ? theme::kRecording : theme::kStart;
    if (isDown()) {
        background = background.darker(115);
    } else if (underMouse()) {
        background = background.lighter(108);
    }
    painter.setBrush(background);
    painter.drawEllipse(face);
    if (hasFocus()) {
        // The focus mark: a white ring just inside the face's edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme::kText, 2));
        painter.drawEllipse(face.adjusted(2, 2, -2, -2));
        painter.setPen(Qt::NoPen);
    }

    painter.setBrush(theme::kText);
    const QPointF centre = face.center();
    if (isRunning_) {
        constexpr qreal kHalf = 7;
        painter.drawRect(QRectF(centre.x() - kHalf, centre.y() - kHalf, 2 * kHalf, 2 * kHalf));
    } else {
        QPainterPath triangle;
        triangle.moveTo(centre.x() - 5, centre.y() - 8);
        triangle.lineTo(centre.x() + 8, centre.y());
        triangle.lineTo(centre.x() - 5, centre.y() + 8);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
}

}  // namespace zelvar::gui
