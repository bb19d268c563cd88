#pragma once

#include <QStringList>

#include "listener_control/ListenerControl.h"

namespace zelvar::gui::testing {

// A listener control that only remembers what was asked of it; the test says what happens.
class FakeListenerControl : public ListenerControl {
public:
    QStringList calls;

    void findRunning() override { calls << "findRunning"; }
    // As the real one does when the listener it stands for starts or ends.
    void listenerRuns(bool running) { setRunning(running); }
    void tell(const QString& text) { emit notice(text); }

protected:
    void start() override { calls << "start"; }
    void stop() override { calls << "stop"; }
};

}  // namespace zelvar::gui::testing
