/*
 * Turns the signalled state of a process handle into a single ended() signal.
 */
#include <windows.h>

#include <QWinEventNotifier>

#include "listener_control/ListenerEndWatch.h"

namespace zelvar::gui {

// A process handle is signalled when its process ends.
ListenerEndWatch::ListenerEndWatch(ListenerProcess process, QObject* parent)
    : QObject(parent), process_(std::move(process)) {
    auto notifier =
        std::make_unique<QWinEventNotifier>(reinterpret_cast<HANDLE>(process_.handle()));
    connect(notifier.get(), &QWinEventNotifier::activated, this, [this] {
        // The handle stays signalled after the process has ended; switching the notifier off first
        // keeps a second ended() from following.
        static_cast<QWinEventNotifier*>(notifier_.get())->setEnabled(false);
        emit ended();
    });
    notifier_ = std::move(notifier);
}

ListenerEndWatch::~ListenerEndWatch() = default;

}  // namespace zelvar::gui
