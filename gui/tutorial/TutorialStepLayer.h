#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "tutorial/TutorialStep.h"

namespace zelvar::gui {

class TutorialStepCard;

// One step on screen: a layer over the whole window that dims everything but the cut-out around
// its target, shows the step's card, and takes every pointer event. A primary click on it
// anywhere asks to go on.
class TutorialStepLayer : public QWidget {
    Q_OBJECT
public:
    TutorialStepLayer(QRectF cutOut, QColor dimColor, HighlightShape shape, qreal cornerRadius,
                      const QString& text, QWidget* window);

    QRectF cutOut() const { return cutOut_; }
    TutorialStepCard* card() const { return card_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRectF cutOut_;
    QColor dimColor_;
    HighlightShape shape_;
    qreal cornerRadius_;
    TutorialStepCard* card_;
    bool pressed_ = false;
    bool dragged_ = false;
    QPointF pressPosition_;
};

}  // namespace zelvar::gui
