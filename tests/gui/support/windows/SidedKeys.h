#pragma once

namespace zelvar::gui::testing {

// Scan codes (0x100 marks the extended ones, as Qt does) and virtual keys, as Windows sends them.
inline const PhysicalKey kControlLeft{Qt::Key_Control, 0x1D, 0x11};
inline const PhysicalKey kControlRight{Qt::Key_Control, 0x11D, 0x11};
inline const PhysicalKey kShiftLeft{Qt::Key_Shift, 0x2A, 0x10};
inline const PhysicalKey kShiftRight{Qt::Key_Shift, 0x36, 0x10};
inline const PhysicalKey kAltLeft{Qt::Key_Alt, 0x38, 0x12};
inline const PhysicalKey kAltRight{Qt::Key_Alt, 0x138, 0x12};
inline const PhysicalKey kSuperLeft{Qt::Key_Meta, 0x15B, 0x5B};
inline const PhysicalKey kSuperRight{Qt::Key_Meta, 0x15C, 0x5C};

}  // namespace zelvar::gui::testing
