#include "common/NoticeHost.h"

#include <QEvent>
#include <algorithm>
#include <cmath>

#include "common/SnackBarNotice.h"

namespace zelvar::gui {

NoticeHost::NoticeHost(QWidget* area) : QWidget(area), area_(area) {
    setObjectName(QStringLiteral("noticeHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    area_->installEventFilter(this);

    slide_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&slide_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyProgress(value.toReal()); });
    connect(&slide_, &QVariantAnimation::finished, this, &NoticeHost::onAnimationFinished);

    displayTimer_.setSingleShot(true);
    connect(&displayTimer_, &QTimer::timeout, this, &NoticeHost::hideCurrent);
}

NoticeHost* NoticeHost::of(const QWidget* place) {
    for (const QWidget* widget = place; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* host = widget->findChild<NoticeHost*>(QString(), Qt::FindDirectChildrenOnly)) {
            return host;
        }
    }
    return nullptr;
}

void NoticeHost::slideTo(qreal target) {
    slide_.stop();
    slide_.setStartValue(progress_);
    slide_.setEndValue(target);
    // A part of the way takes that part of the time; never zero, so that it ends from the loop.
    const auto time = std::lround(std::abs(target - progress_) * animationDuration_.count());
    slide_.setDuration(static_cast<int>(std::max<long>(1, time)));
    slide_.start();
}

void NoticeHost::enqueue(const QString& message) {
    waiting_.push_back(message);
    if (phase_ == Phase::Idle) {
        showNext();
    }
}

void NoticeHost::hideCurrent() {
    if (phase_ != Phase::Entering && phase_ != Phase::Shown) {
        return;
    }
    displayTimer_.stop();
    phase_ = Phase::Leaving;
    // Leave from wherever the entry had got to.
    slideTo(0);
}

void NoticeHost::showNext() {
    if (waiting_.empty()) {
        phase_ = Phase::Idle;
        return;
    }
    const QString message = waiting_.front();
    waiting_.pop_front();
    current_ = new SnackBarNotice(message, this);
    connect(current_, &SnackBarNotice::closeRequested, this, &NoticeHost::hideCurrent);
    phase_ = Phase::Entering;
    placeOnArea();
    current_->show();
    show();
    raise();
    emit noticeShown(message);
    slideTo(1);
}

void NoticeHost::onAnimationFinished() {
    if (phase_ == Phase::Entering) {
        phase_ = Phase::Shown;
        displayTimer_.start(displayDuration_);
        return;
    }
    if (phase_ == Phase::Leaving) {
        const QString message = current_ ? current_->message() : QString();
        delete current_;
        applyProgress(0);
        hide();
        phase_ = Phase::Idle;
        emit noticeGone(message);
        showNext();
    }
}

void NoticeHost::applyProgress(qreal progress) {
    progress_ = progress;
    const int covered = static_cast<int>(std::lround(progress * noticeHeight()));
    if (covered == coveredHeight_) {
        return;
    }
    coveredHeight_ = covered;
    placeOnArea();
    emit coveredHeightChanged(covered);
}

int NoticeHost::noticeHeight() const {
    return current_ ? current_->heightAcross(area_->width()) : SnackBarNotice::kHeight;
}

void NoticeHost::placeOnArea() {
    // The notice rises out of the bottom edge: the host shows its top part, as tall as covered.
    setGeometry(0, area_->height() - coveredHeight_, area_->width(), coveredHeight_);
    if (current_) {
        current_->setGeometry(0, 0, area_->width(), noticeHeight());
    }
}

bool NoticeHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) {
        placeOnArea();
    }
    return QWidget::eventFilter(watched, event);
}

void openSimpleSnackBar(const QWidget* place, const QString& message) {
    NoticeHost* host = NoticeHost::of(place);
    if (host == nullptr) {
        return;
    }
    host->hideCurrent();
    host->enqueue(message);
}

void openSnackBarAfterOthers(const QWidget* place, const QString& message) {
    if (NoticeHost* host = NoticeHost::of(place)) {
        host->enqueue(message);
    }
}

}  // namespace zelvar::gui
