#include <QKeyEvent>

#include "hotkey/KeySide.h"

namespace zelvar::gui {

namespace {
// X keysyms of the right-hand modifiers, as Qt passes them on as the native virtual key.
constexpr quint32 kShiftR = 0xffe2;
constexpr quint32 kControlR = 0xffe4;
constexpr quint32 kMetaR = 0xffe8;
constexpr quint32 kAltR = 0xffea;
constexpr quint32 kSuperR = 0xffec;
}  // namespace

bool isRightHandKey(const QKeyEvent& event) {
    switch (event.nativeVirtualKey()) {
        case kShiftR:
        case kControlR:
        case kMetaR:
        case kAltR:
        case kSuperR:
            return true;
        default:
            return false;
    }
}

}  // namespace zelvar::gui
