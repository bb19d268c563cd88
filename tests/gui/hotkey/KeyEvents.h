#pragma once

#include <QKeyEvent>

namespace zelvar::gui::testing {

// A key as an X11 keyboard reports it to Qt: Qt's key code, the key's code on the keyboard
// (the X keycode) and its keysym.
struct PhysicalKey {
    int qtKey;
    quint32 scanCode;
    quint32 keysym;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = QString();
};

inline QKeyEvent keyEvent(QEvent::Type type, const PhysicalKey& key, bool autoRepeat = false) {
    return QKeyEvent(type, key.qtKey, key.modifiers, key.scanCode, key.keysym, 0, key.text,
                     autoRepeat);
}

// Keys of the US layout on Xvfb.
inline const PhysicalKey kControlLeft{Qt::Key_Control, 37, 0xffe3};
inline const PhysicalKey kControlRight{Qt::Key_Control, 105, 0xffe4};
inline const PhysicalKey kShiftLeft{Qt::Key_Shift, 50, 0xffe1};
inline const PhysicalKey kShiftRight{Qt::Key_Shift, 62, 0xffe2};
inline const PhysicalKey kAltLeft{Qt::Key_Alt, 64, 0xffe9};
inline const PhysicalKey kAltRight{Qt::Key_Alt, 108, 0xffea};
inline const PhysicalKey kSuperLeft{Qt::Key_Super_L, 133, 0xffeb};
inline const PhysicalKey kSuperRight{Qt::Key_Super_R, 134, 0xffec};
inline const PhysicalKey kA{Qt::Key_A, 38, 'a', Qt::NoModifier, "a"};
inline const PhysicalKey kB{Qt::Key_B, 56, 'b', Qt::NoModifier, "b"};
inline const PhysicalKey kTab{Qt::Key_Tab, 23, 0xff09};
inline const PhysicalKey kEscape{Qt::Key_Escape, 9, 0xff1b};
inline const PhysicalKey kSpace{Qt::Key_Space, 65, ' ', Qt::NoModifier, " "};
inline const PhysicalKey kLaunchMail{Qt::Key_LaunchMail, 163, 0x1008ff19};

}  // namespace zelvar::gui::testing
