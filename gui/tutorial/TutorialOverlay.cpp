#include "tutorial/TutorialOverlay.h"

#include <QWidget>

#include "common/TargetHandle.h"
#include "tutorial/TutorialStepLayer.h"

namespace zelvar::gui {

TutorialOverlay& TutorialOverlay::instance() {
    static TutorialOverlay overlay;
    return overlay;
}

void TutorialOverlay::discard() {
    if (current_) {
        delete current_;
    }
    layers_.clear();
    index_ = 0;
    completed_ = {};
}

void TutorialOverlay::showTutorial(QWidget* anchor, const std::vector<TutorialStep>& steps,
                                   std::function<void()> completed) {
    discard();
    anchor_ = anchor;
    window_ = anchor->window();
    windowSize_ = window_->size();
    for (const TutorialStep& step : steps) {
        const std::optional<QRect> target = step.target ? step.target->rectangle() : std::nullopt;
        if (!target) {
            continue;
        }
        // Measured once: a target that moves later keeps its cut-out where it was.
        layers_.push_back(PreparedLayer{QRectF(*target), step});
    }
    if (layers_.empty()) {
        return;
    }
    completed_ = std::move(completed);
    showLayer();
}

void TutorialOverlay::showLayer() {
    if (!window_) {
        return;
    }
    const PreparedLayer& layer = layers_[index_];
    current_ = new TutorialStepLayer(layer.cutOut, layer.step.dimColor, layer.step.shape,
                                     layer.step.cornerRadius, layer.step.content, window_);
    current_->setGeometry(QRect(QPoint(0, 0), windowSize_));
    connect(current_, &TutorialStepLayer::clicked, this, &TutorialOverlay::advance);
    current_->show();
    current_->raise();
}

void TutorialOverlay::advance() {
    TutorialStepLayer* leaving = current_;
    if (leaving == nullptr) {
        return;
    }
    current_ = nullptr;
    ++index_;
    if (index_ >= layers_.size()) {
        layers_.clear();
        // The tutorial is complete once its last layer is gone. The layer may go with its window,
        // after the anchor: then nothing is left to tell.
        auto completed = std::exchange(completed_, {});
        if (completed && anchor_) {
            connect(leaving, &QObject::destroyed, anchor_, std::move(completed));
        }
    }
    // Deleted once the click that removes it has been handled.
    leaving->hide();
    leaving->deleteLater();
    if (index_ < layers_.size()) {
        showLayer();
    }
}

void showTutorial(QWidget* anchor, const std::vector<TutorialStep>& steps,
                  std::function<void()> completed) {
    TutorialOverlay::instance().showTutorial(anchor, steps, std::move(completed));
}

}  // namespace zelvar::gui
