#include <QKeyEvent>

#include "hotkey/KeySide.h"

namespace zelvar::gui {

namespace {
constexpr quint32 kExtendedKey = 0x100;  // Qt's mark on scan codes that come with an E0 prefix
constexpr quint32 kRightShiftScanCode = 0x36;
constexpr quint32 kRightWindowsKey = 0x5C;  // VK_RWIN
}  // namespace

bool isRightHandKey(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Shift:
            return (event.nativeScanCode() & 0xFF) == kRightShiftScanCode;
        case Qt::Key_Meta:
            return event.nativeVirtualKey() == kRightWindowsKey;
        case Qt::Key_Control:
        case Qt::Key_Alt:
            // Right Control and right Alt are the extended variants of the left ones.
            return (event.nativeScanCode() & kExtendedKey) != 0;
        default:
            return false;
    }
}

}  // namespace zelvar::gui
