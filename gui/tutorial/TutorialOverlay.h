#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <functional>
#include <vector>

#include "tutorial/TutorialStep.h"
#include "tutorial/TutorialStepLayer.h"

class QWidget;

namespace zelvar::gui {

// The tutorial: the step layers, one on screen at a time above everything in the window. One
// tutorial for the whole program; a new one replaces whatever is left of the last.
class TutorialOverlay : public QObject {
    Q_OBJECT
public:
    static TutorialOverlay& instance();

    // Measures the targets now, prepares a layer for each step whose target is shown and puts
    // the first on screen before returning. `completed` runs once the last layer has gone, unless
    // `anchor` went first: it belongs to the anchor.
    void showTutorial(QWidget* anchor, const std::vector<TutorialStep>& steps,
                      std::function<void()> completed);

    // The layer on screen, or nullptr.
    TutorialStepLayer* currentLayer() const { return current_; }

private:
    struct PreparedLayer {
        QRectF cutOut;
        TutorialStep step;
    };

    void showLayer();
    void advance();
    void discard();

    QPointer<QWidget> anchor_;
    QPointer<QWidget> window_;
    QSize windowSize_;
    std::vector<PreparedLayer> layers_;
    std::size_t index_ = 0;
    QPointer<TutorialStepLayer> current_;
    std::function<void()> completed_;
};

// The tutorial, as the page and its title bar start it.
void showTutorial(QWidget* anchor, const std::vector<TutorialStep>& steps,
                  std::function<void()> completed);

}  // namespace zelvar::gui
