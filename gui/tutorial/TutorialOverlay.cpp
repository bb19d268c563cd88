#include "TutorialOverlay.h"

#include <QTimer>
#include <QWidget>

#include "TargetHandle.h"
#include "TutorialStepLayer.h"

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

void TutorialOverlay::showTour(QWidget* anchor, const std::vector<TutorialStep>& steps,
                               std::function<void()> completed) {
    discard();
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
    // The layer goes once the click that removes it has been handled.
    if (current_) {
        current_->hide();
        current_->deleteLater();
        current_ = nullptr;
    }
    ++index_;
    if (index_ < layers_.size()) {
        showLayer();
        return;
    }
    layers_.clear();
    if (auto completed = std::exchange(completed_, {})) {
        QTimer::singleShot(0, this, std::move(completed));
    }
}

void showTour(QWidget* anchor, const std::vector<TutorialStep>& steps,
              std::function<void()> completed) {
    TutorialOverlay::instance().showTour(anchor, steps, std::move(completed));
}

}  // namespace zelvar::gui
