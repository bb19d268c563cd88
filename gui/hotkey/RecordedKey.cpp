#include "hotkey/RecordedKey.h"

#include <QKeyEvent>

#include "hotkey/KeyLabel.h"
#include "hotkey/KeySide.h"

namespace zelvar::gui {

RecordedKey RecordedKey::fromEvent(const QKeyEvent& event) {
    return RecordedKey{event.nativeScanCode(), event.key(), isRightHandKey(event), keyLabel(event)};
}

}  // namespace zelvar::gui
