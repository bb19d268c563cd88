#include "RecordedKey.h"

#include <QKeyEvent>

#include "KeyLabel.h"
#include "KeySide.h"

namespace zelvar::gui {

RecordedKey RecordedKey::fromEvent(const QKeyEvent& event) {
    return RecordedKey{event.nativeScanCode(), event.key(), isRightHandKey(event), keyLabel(event)};
}

}  // namespace zelvar::gui
