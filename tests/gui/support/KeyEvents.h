#pragma once

#include <QKeyEvent>

namespace zelvar::gui::testing {

// A key as the keyboard reports it to Qt: Qt's key code, the key's code on the keyboard (the X
// keycode; the scan code on Windows) and its native key (the keysym; the virtual key on Windows).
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

// Keys of the US layout on Xvfb; the modifiers of both sides as each system reports them.
}  // namespace zelvar::gui::testing

#include "SidedKeys.h"

namespace zelvar::gui::testing {

inline const PhysicalKey kA{Qt::Key_A, 38, 'a', Qt::NoModifier, "a"};
inline const PhysicalKey kB{Qt::Key_B, 56, 'b', Qt::NoModifier, "b"};
inline const PhysicalKey kTab{Qt::Key_Tab, 23, 0xff09};
inline const PhysicalKey kEscape{Qt::Key_Escape, 9, 0xff1b};
inline const PhysicalKey kSpace{Qt::Key_Space, 65, ' ', Qt::NoModifier, " "};
inline const PhysicalKey kLaunchMail{Qt::Key_LaunchMail, 163, 0x1008ff19};
// A German keyboard's AltGr and keys it chooses the third level of: while Control is held Qt gives
// E for the € key; the keysym is the character.
inline const PhysicalKey kAltGr{Qt::Key_AltGr, 108, 0xfe03};
inline const PhysicalKey kEuroSignOnE{Qt::Key_E, 26, 0x20ac};
inline const PhysicalKey kAtSignOnQ{Qt::Key_At, 24, '@'};
inline const PhysicalKey kQ{Qt::Key_Q, 24, 'q'};

}  // namespace zelvar::gui::testing
