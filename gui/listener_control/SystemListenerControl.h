#pragma once

#include <QTimer>
#include <cstdint>
#include <memory>
#include <set>

#include "listener_control/ListenerControl.h"
#include "listener_control/ProgramRunner.h"

namespace zelvar::gui {

class ListenerEndWatch;
class ListenerProcess;

// The listener control on this system: it starts the listener with the stored hotkey, stops the
// one the PID file names (politely first), and follows the listener its look stands for, whether
// it started it or found it running: when that listener ends, the look goes back to play with a
// notice of why, unless a newer listener of this folder took over.
class SystemListenerControl final : public ListenerControl {
    Q_OBJECT
public:
    explicit SystemListenerControl(QObject* parent = nullptr);
    ~SystemListenerControl() override;

    void findRunning() override;

    // How long a listener asked to end has before it is ended at once.
    static constexpr int kPoliteEndMs = 2000;

protected:
    void start() override;
    void stop() override;

private:
    void launch(const QString& hotkey);
    void follow(std::shared_ptr<ListenerProcess> listener);
    // `explained`: the listener said why, in words the window showed.
    void launchedEnded(std::int64_t pid, const QString& hotkey,
                       const ProgramRunner::Outcome& outcome, bool explained);
    void lookForNewer(std::int64_t ended, const QString& noticeIfNone);
    void endListener(std::shared_ptr<ListenerProcess> listener);

    // The listener the look stands for (0: none known yet, or none).
    std::int64_t shownPid_ = 0;
    // Watches a listener found running (one started here is watched through its launch).
    std::unique_ptr<ListenerEndWatch> watch_;
    // Listeners that this program's stop ended: their ends are expected.
    std::set<std::int64_t> stoppedByUs_;
};

}  // namespace zelvar::gui
