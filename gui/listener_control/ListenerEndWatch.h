#pragma once

#include <QObject>
#include <memory>

#include "listener_control/ListenerProcess.h"

namespace zelvar::gui {

// Watches a held listener process: ended() comes once, from the event loop, when it has ended,
// however it ended. Each system has its own file.
class ListenerEndWatch : public QObject {
    Q_OBJECT
public:
    ListenerEndWatch(ListenerProcess process, QObject* parent = nullptr);
    ~ListenerEndWatch() override;

    ListenerProcess& process() { return process_; }

signals:
    void ended();

private:
    ListenerProcess process_;
    std::unique_ptr<QObject> notifier_;
};

}  // namespace zelvar::gui
