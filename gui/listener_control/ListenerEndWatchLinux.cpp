/*
 * Turns the readiness of a process's pidfd into a single ended() signal.
 */
#include <QSocketNotifier>

#include "listener_control/ListenerEndWatch.h"

namespace zelvar::gui {

// A pidfd becomes readable when its process ends.
ListenerEndWatch::ListenerEndWatch(ListenerProcess process, QObject* parent)
    : QObject(parent), process_(std::move(process)) {
    auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(process_.handle()),
                                                      QSocketNotifier::Read);
    connect(notifier.get(), &QSocketNotifier::activated, this, [this] {
        // A pidfd stays readable once its process has ended, so a notifier left enabled would fire
        // again on each turn of the event loop.
        static_cast<QSocketNotifier*>(notifier_.get())->setEnabled(false);
        emit ended();
    });
    notifier_ = std::move(notifier);
}

ListenerEndWatch::~ListenerEndWatch() = default;

}  // namespace zelvar::gui
