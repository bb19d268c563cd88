/*
 * Waits for a page to reach its size, then runs an action once. Events of the page and its window
 * lead to check(), which queues a timer when ready() holds; the timer tests again, and if the size
 * has changed meanwhile the watch goes on. The page owns the watch, so deleting the page first
 * drops the action.
 */
#include "tutorial/WhenLaidOut.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zelvar::gui {

namespace {

// Watches the window until the page has its final size, then lets the layouts that this last
// change asked for run before acting.
class LayoutWatch : public QObject {
public:
    LayoutWatch(QWidget* page, QSize finalSize, std::function<void()> action)
        : QObject(page), page_(page), finalSize_(finalSize), action_(std::move(action)) {
        page_->window()->installEventFilter(this);
        page_->installEventFilter(this);
        // The page may be ready already, with no further event to come.
        check();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
            case QEvent::Resize:
            case QEvent::LayoutRequest:
            case QEvent::WindowStateChange:
                check();
                break;
            default:
                break;
        }
        return false;
    }

private:
    bool ready() const {
        const QWidget* window = page_->window();
        return window->isVisible() && !window->isMinimized() && window->size() == finalSize_ &&
               page_->isVisible() && page_->size() == finalSize_;
    }

    void check() {
        // Keeps to one queued timer while a burst of events arrives.
        if (checking_ || !ready()) {
            return;
        }
        checking_ = true;
        QTimer::singleShot(0, this, [this] {
            checking_ = false;
            if (!ready()) {
                return;
            }
            page_->window()->removeEventFilter(this);
            page_->removeEventFilter(this);
            // The filters are gone and the action is in a local before it runs, so events it
            // causes cannot start it again, and it survives the watch's deletion.
            auto action = std::move(action_);
            deleteLater();
            action();
        });
    }

    QPointer<QWidget> page_;
    QSize finalSize_;
    std::function<void()> action_;
    bool checking_ = false;
};

}  // namespace

void whenLaidOut(QWidget* page, QSize finalSize, std::function<void()> action) {
    new LayoutWatch(page, finalSize, std::move(action));
}

}  // namespace zelvar::gui
