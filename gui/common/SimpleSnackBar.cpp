/*
 * Asks the notice on screen to leave, then queues the message behind those already waiting.
 */
#include "common/SimpleSnackBar.h"

#include "common/NoticeHost.h"

namespace zelvar::gui {

void openSimpleSnackBar(const QWidget* place, const QString& message) {
    NoticeHost* host = NoticeHost::of(place);
    if (host == nullptr) {
        return;
    }
    host->hideCurrent();
    host->enqueue(message);
}

}  // namespace zelvar::gui
