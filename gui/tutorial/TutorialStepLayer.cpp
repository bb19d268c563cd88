/*
 * Dims the window around a hole and turns a left press and release into clicked(). The press
 * starts a possible click, a long enough move spoils it, and the release decides; pressed_,
 * dragged_ and pressPosition_ carry it between the handlers. Every pointer handler accepts its
 * event, so that it does not pass on to the window.
 */
#include "tutorial/TutorialStepLayer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "tutorial/TutorialStepCard.h"

namespace zelvar::gui {

TutorialStepLayer::TutorialStepLayer(QRectF cutOut, QColor dimColor, HighlightShape shape,
                                     qreal cornerRadius, const QString& text, QWidget* window)
    : QWidget(window),
      cutOut_(cutOut),
      dimColor_(dimColor),
      shape_(shape),
      cornerRadius_(cornerRadius),
      card_(new TutorialStepCard(text, this)) {
    setObjectName(QStringLiteral("tutorialStepLayer"));
    // The hole is left unpainted, so a background filled in first would hide the target there.
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves with no button held arrive here too, and are accepted instead of passing to the
    // window.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void TutorialStepLayer::resizeEvent(QResizeEvent*) {
    card_->setGeometry(rect());
}

void TutorialStepLayer::paintEvent(QPaintEvent*) {
    QPainterPath hole;
    if (shape_ == HighlightShape::RoundedRectangle) {
        hole.addRoundedRect(cutOut_, cornerRadius_, cornerRadius_);
    } else {
        hole.addRect(cutOut_);
    }
    QPainterPath dimmed;
    dimmed.addRect(QRectF(rect()));
    dimmed = dimmed.subtracted(hole);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, shape_ == HighlightShape::RoundedRectangle);
    painter.fillPath(dimmed, dimColor_);
}

void TutorialStepLayer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        dragged_ = false;
        pressPosition_ = event->position();
    }
}

void TutorialStepLayer::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // Once set, dragged_ stays until the next left press, so moving back to the starting point
    // does not make it a click again.
    if (pressed_ && (event->position() - pressPosition_).manhattanLength() >=
                        QApplication::startDragDistance()) {
        dragged_ = true;
    }
}

void TutorialStepLayer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    if (!dragged_ && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void TutorialStepLayer::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void TutorialStepLayer::wheelEvent(QWheelEvent* event) {
    event->accept();
}

}  // namespace zelvar::gui
