#include "listener_control/RunHotkeyListenerButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "common/AfterFirstPaint.h"
#include "common/NoticeHost.h"
#include "common/TargetHandle.h"
#include "common/Theme.h"
#include "listener_control/SystemListenerControl.h"

namespace zelvar::gui {

namespace {

constexpr int kShadow = 3;

}  // namespace

RunHotkeyListenerButton::RunHotkeyListenerButton(TargetHandle& runButtonTarget, QWidget* parent,
                                                 ListenerControl* control)
    : QAbstractButton(parent),
      control_(control != nullptr ? control : new SystemListenerControl(this)) {
    setObjectName(QStringLiteral("runHotkeyListenerButton"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(kStartName);
    runButtonTarget.attach(this);
    connect(this, &QAbstractButton::clicked, control_, &ListenerControl::toggle);
    connect(control_, &ListenerControl::runningChanged, this, &RunHotkeyListenerButton::showLook);
    connect(control_, &ListenerControl::notice, this,
            [this](const QString& text) { openSimpleSnackBar(this, text); });
    // Asking the system for its tasks starts a program: the window is drawn first.
    afterFirstPaint(this, [this] { control_->findRunning(); });
}

bool RunHotkeyListenerButton::isRunning() const {
    return control_->isRunning();
}

void RunHotkeyListenerButton::showLook(bool running) {
    setAccessibleName(running ? kStopName : kStartName);
    update();
    emit runningChanged(running);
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
    QColor background = isRunning() ? theme::kRecording : theme::kStart;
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
    if (isRunning()) {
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
