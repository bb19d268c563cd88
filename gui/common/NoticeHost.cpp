/*
 * Runs notices through a cycle of idle, entering, shown and leaving. A message waits in the queue
 * until the host is idle; one animation then raises the notice, a single-shot timer holds it, and
 * the same animation lowers it again, after which the next message is taken. The animated progress
 * from 0 to 1 determines the covered height, which in turn sets the host's geometry. An event
 * filter passes clicks on to reachable controls under the notice, and focus on such a control
 * sends the notice away early.
 */
#include "common/NoticeHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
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

    // Covers focus that arrives by keyboard or from code: a control that gets it while behind the
    // notice sends the notice away. Focus on a child counts as focus on the control.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (const QPointer<QWidget>& control : reachable_) {
            if (control && now != nullptr && (now == control || control->isAncestorOf(now)) &&
                covers(control)) {
                hideCurrent();
            }
        }
    });
}

void NoticeHost::keepReachable(QWidget* control) {
    reachable_.emplace_back(control);
}

bool NoticeHost::covers(const QWidget* control) const {
    if (!current_ || !isVisible() || !control->isVisible()) {
        return false;
    }
    const QRect shown(mapTo(window(), QPoint(0, 0)), size());
    return shown.intersects(QRect(control->mapTo(window(), QPoint(0, 0)), control->size()));
}

// The press goes to the reachable control under it, as if the notice were not there.
bool NoticeHost::passOnToReachable(const QMouseEvent& press) {
    const QPointF global = press.globalPosition();
    for (const QPointer<QWidget>& control : reachable_) {
        if (!control || !control->isVisible() ||
            !control->rect().contains(control->mapFromGlobal(global).toPoint())) {
            continue;
        }
        QWidget* target = control->childAt(control->mapFromGlobal(global).toPoint());
        if (target == nullptr) {
            target = control;
        }
        // A sent press does not move the focus as a real click would, so this does it.
        if ((target->focusPolicy() & Qt::ClickFocus) != 0) {
            target->setFocus(Qt::MouseFocusReason);
        }
        const QPointF local = target->mapFromGlobal(global);
        QMouseEvent down(QEvent::MouseButtonPress, local, global, press.button(), press.buttons(),
                         press.modifiers());
        QCoreApplication::sendEvent(target, &down);
        // The release follows at once, so a button receives a whole click from the one press.
        QMouseEvent up(QEvent::MouseButtonRelease, local, global, press.button(), Qt::NoButton,
                       press.modifiers());
        QCoreApplication::sendEvent(target, &up);
        hideCurrent();
        return true;
    }
    return false;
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
    // With 250 ms for the whole way, leaving from progress 0.4 takes 100 ms. Stopping does not
    // emit finished, so an entry that is turned back does not count as shown.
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
    // Left running, it could fire while the next notice enters and send that one away.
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
    // Its text takes no click of its own: one over a reachable control is that control's.
    current_->installEventFilter(this);
    for (QWidget* part : current_->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(part) == nullptr) {
            part->installEventFilter(this);
        }
    }
    phase_ = Phase::Entering;
    // Placed before it is shown: the host starts with no height and the notice with its full size.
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
        // Copied before the notice goes, for the signal below. The notice can be deleted here
        // because the finish comes from the animation, not from its own close button's handler.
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
    // Halfway up a bar of 48, this gives 24. Steps that round to the same pixel change nothing and
    // emit nothing.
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

// With an area 200 high and 24 covered, the host sits at 176 and clips the full-size notice to its
// top 24.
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
    if (watched != area_ && event->type() == QEvent::MouseButtonPress &&
        passOnToReachable(*static_cast<QMouseEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void openSimpleSnackBar(const QWidget* place, const QString& message) {
    NoticeHost* host = NoticeHost::of(place);
    if (host == nullptr) {
        return;
    }
    // Leaving comes first: the other way round, an idle host would show the new message and send
    // it straight off. Messages already waiting still go before it.
    host->hideCurrent();
    host->enqueue(message);
}

void openSnackBarAfterOthers(const QWidget* place, const QString& message) {
    if (NoticeHost* host = NoticeHost::of(place)) {
        host->enqueue(message);
    }
}

}  // namespace zelvar::gui
