#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <deque>
#include <vector>

class QMouseEvent;

#include "common/SnackBarNotice.h"

namespace zelvar::gui {

// Shows notices along the bottom edge of the widget it is made for, one at a time and in the
// order they were handed over. Each slides in, stays for the display time and slides out; the
// next one follows once the one before has gone.
class NoticeHost : public QWidget {
    Q_OBJECT
public:
    explicit NoticeHost(QWidget* area);

    // The host that serves `place`: the one made for `place` or for one of its ancestors.
    static NoticeHost* of(const QWidget* place);

    void enqueue(const QString& message);
    // Lets the notice on screen leave now; one that is already leaving goes on leaving.
    void hideCurrent();
    // A control that stays reachable under a notice: a click on the notice over it goes to it,
    // and the notice leaves once it has the focus, so that it shows.
    void keepReachable(QWidget* control);

    void setDisplayDuration(std::chrono::milliseconds duration) { displayDuration_ = duration; }
    void setAnimationDuration(std::chrono::milliseconds duration) { animationDuration_ = duration; }

    // The notice on screen (entering, shown or leaving), or nullptr.
    SnackBarNotice* currentNotice() const { return current_; }
    std::size_t waitingCount() const { return waiting_.size(); }
    // How much of the area's bottom edge the notice covers at present.
    int coveredHeight() const { return coveredHeight_; }

    static inline constexpr std::chrono::milliseconds kDefaultDisplayDuration{4000};
    static inline constexpr std::chrono::milliseconds kDefaultAnimationDuration{250};

signals:
    void coveredHeightChanged(int height);
    void noticeShown(const QString& message);
    void noticeGone(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Phase { Idle, Entering, Shown, Leaving };

    void showNext();
    void slideTo(qreal target);
    void onAnimationFinished();
    void applyProgress(qreal progress);
    void placeOnArea();
    int noticeHeight() const;

    bool passOnToReachable(const QMouseEvent& press);
    bool covers(const QWidget* control) const;

    QWidget* area_;
    std::vector<QPointer<QWidget>> reachable_;
    std::deque<QString> waiting_;
    QPointer<SnackBarNotice> current_;
    Phase phase_ = Phase::Idle;
    QVariantAnimation slide_;
    QTimer displayTimer_;
    std::chrono::milliseconds displayDuration_ = kDefaultDisplayDuration;
    std::chrono::milliseconds animationDuration_ = kDefaultAnimationDuration;
    qreal progress_ = 0;
    int coveredHeight_ = 0;
};

// Shows `message` as a notice of the application that `place` belongs to, in place of the
// notice on screen. Returns at once.
void openSimpleSnackBar(const QWidget* place, const QString& message);

// Shows `message` once the notices on screen and waiting have had their time. Returns at once.
void openSnackBarAfterOthers(const QWidget* place, const QString& message);

}  // namespace zelvar::gui
