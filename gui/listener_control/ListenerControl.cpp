/*
 * Flips the running flag and announces it before start() or stop() runs, so either can still
 * correct it through setRunning().
 */
#include "listener_control/ListenerControl.h"

namespace zelvar::gui {

void ListenerControl::toggle() {
    if (isRunning_) {
        setRunning(false);
        stop();
    } else {
        setRunning(true);
        start();
    }
}

void ListenerControl::setRunning(bool running) {
    if (isRunning_ == running) {
        return;
    }
    isRunning_ = running;
    emit runningChanged(running);
}

}  // namespace zelvar::gui
