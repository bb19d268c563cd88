#include "common/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace zelvar::gui {

namespace {

// Watches the whole application, not the widget alone: a window whose children cover it with
// opaque paint is never painted itself, only its children are. Lives until the first paint.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> action)
        : QObject(widget), widget_(widget), action_(std::move(action)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    ~FirstPaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || done_ || !watched->isWidgetType()) {
            return false;
        }
        auto* painted = static_cast<QWidget*>(watched);
        if (painted != widget_ && !widget_->isAncestorOf(painted)) {
            return false;
        }
        done_ = true;
        // Posted: the frame being painted is finished and shown first.
        QTimer::singleShot(0, widget_, [action = std::move(action_)] { action(); });
        deleteLater();
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> action_;
    bool done_ = false;
};

}  // namespace

void afterFirstPaint(QWidget* widget, std::function<void()> action) {
    new FirstPaintWatch(widget, std::move(action));
}

}  // namespace zelvar::gui
