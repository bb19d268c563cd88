/*
 * Each constant pairs a Qt key with the X keycode and keysym of one physical side, so tests can
 * tell left from right.
 */
#pragma once

namespace zelvar::gui::testing {

// X keycodes and keysyms.
inline const PhysicalKey kControlLeft{Qt::Key_Control, 37, 0xffe3};
inline const PhysicalKey kControlRight{Qt::Key_Control, 105, 0xffe4};
inline const PhysicalKey kShiftLeft{Qt::Key_Shift, 50, 0xffe1};
inline const PhysicalKey kShiftRight{Qt::Key_Shift, 62, 0xffe2};
inline const PhysicalKey kAltLeft{Qt::Key_Alt, 64, 0xffe9};
inline const PhysicalKey kAltRight{Qt::Key_Alt, 108, 0xffea};
// Unlike the modifiers above, Super has its own Qt key on each side.
inline const PhysicalKey kSuperLeft{Qt::Key_Super_L, 133, 0xffeb};
inline const PhysicalKey kSuperRight{Qt::Key_Super_R, 134, 0xffec};

}  // namespace zelvar::gui::testing
