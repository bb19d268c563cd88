/*
 * Turns a Qt key event into a display name for its key. keyLabel tries its lookups in turn and the
 * first that knows the key wins: modifiers with their side, the keypad table if the event carries
 * the keypad flag, the named keys, and last the character itself. An empty string from a helper
 * means that it does not know the key; after the last lookup it becomes the result. Nothing is
 * kept between calls.
 */
#include "hotkey/KeyLabel.h"

#include <QKeyEvent>

#include "hotkey/KeySide.h"

namespace zelvar::gui {

namespace {

// There is no form for an unknown side: whatever isRightHandKey does not recognise as right is
// labelled Left.
QString modifierLabel(const char* name, bool right) {
    return QString::fromLatin1(name) + (right ? QStringLiteral(" Right") : QStringLiteral(" Left"));
}

// Keypad keys are named by their place, whatever Num Lock makes them type, as the listener
// catches them whatever Num Lock's state.
QString keypadLabel(int key) {
    // Each digit key has two codes, one per Num Lock state: Key_7 and Key_Home both give "Numpad
    // 7". The main block sends the same codes, so this table holds only for events with the keypad
    // flag.
    switch (key) {
        case Qt::Key_0:
        case Qt::Key_Insert:
            return QStringLiteral("Numpad 0");
        case Qt::Key_1:
        case Qt::Key_End:
            return QStringLiteral("Numpad 1");
        case Qt::Key_2:
        case Qt::Key_Down:
            return QStringLiteral("Numpad 2");
        case Qt::Key_3:
        case Qt::Key_PageDown:
            return QStringLiteral("Numpad 3");
        case Qt::Key_4:
        case Qt::Key_Left:
            return QStringLiteral("Numpad 4");
        case Qt::Key_5:
        case Qt::Key_Clear:
            return QStringLiteral("Numpad 5");
        case Qt::Key_6:
        case Qt::Key_Right:
            return QStringLiteral("Numpad 6");
        case Qt::Key_7:
        case Qt::Key_Home:
            return QStringLiteral("Numpad 7");
        case Qt::Key_8:
        case Qt::Key_Up:
            return QStringLiteral("Numpad 8");
        case Qt::Key_9:
        case Qt::Key_PageUp:
            return QStringLiteral("Numpad 9");
        case Qt::Key_Plus:
            return QStringLiteral("Numpad Add");
        case Qt::Key_Minus:
            return QStringLiteral("Numpad Subtract");
        case Qt::Key_Asterisk:
            return QStringLiteral("Numpad Multiply");
        case Qt::Key_Slash:
            return QStringLiteral("Numpad Divide");
        case Qt::Key_Period:
        case Qt::Key_Delete:
            return QStringLiteral("Numpad Decimal");
        case Qt::Key_Comma:
            return QStringLiteral("Numpad Comma");
        case Qt::Key_Enter:
            return QStringLiteral("Numpad Enter");
        case Qt::Key_Equal:
            return QStringLiteral("Numpad Equal");
        default:
            return QString();
    }
}

QString namedKeyLabel(int key) {
    // Relies on Qt numbering its function keys in sequence: Key_F5 - Key_F1 + 1 = 5 gives "F5".
    // Codes from Key_F25 on have no case below and end up without a label.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    }
    switch (key) {
        // Key_Return is the main key and Key_Enter the keypad's; the latter gets here only when
        // its event lacks the keypad flag.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("Enter");
        case Qt::Key_Escape:
            return QStringLiteral("Escape");
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as Key_Backtab, though it is the same physical key.
        case Qt::Key_Backtab:
            return QStringLiteral("Tab");
        case Qt::Key_Backspace:
            return QStringLiteral("Backspace");
        case Qt::Key_Delete:
            return QStringLiteral("Delete");
        case Qt::Key_Insert:
            return QStringLiteral("Insert");
        case Qt::Key_Home:
            return QStringLiteral("Home");
        case Qt::Key_End:
            return QStringLiteral("End");
        case Qt::Key_PageUp:
            return QStringLiteral("Page Up");
        case Qt::Key_PageDown:
            return QStringLiteral("Page Down");
        case Qt::Key_Up:
            return QStringLiteral("Arrow Up");
        case Qt::Key_Down:
            return QStringLiteral("Arrow Down");
        case Qt::Key_Left:
            return QStringLiteral("Arrow Left");
        case Qt::Key_Right:
            return QStringLiteral("Arrow Right");
        case Qt::Key_CapsLock:
            return QStringLiteral("Caps Lock");
        case Qt::Key_NumLock:
            return QStringLiteral("Num Lock");
        case Qt::Key_ScrollLock:
            return QStringLiteral("Scroll Lock");
        case Qt::Key_Print:
            return QStringLiteral("Print Screen");
        case Qt::Key_Pause:
            return QStringLiteral("Pause");
        case Qt::Key_Menu:
            return QStringLiteral("Context Menu");
        default:
            return QString();
    }
}

// A key that types a character: Qt's code for it is the character, letters in upper case.
QString characterLabel(int key) {
    // Only Unicode code points pass: zero, values above 0x10FFFF and the surrogate range 0xD800 to
    // 0xDFFF are no characters and must not reach fromUcs4.
    if (key <= 0 || key > 0x10FFFF || (key >= 0xD800 && key <= 0xDFFF)) {
        return QString();
    }
    const char32_t character = static_cast<char32_t>(key);
    const QString text = QString::fromUcs4(&character, 1);
    if (character != U' ' && !text.at(0).isPrint()) {
        return QString();
    }
    if (text.size() == 1) {
        // One character in, one out: QString::toUpper would turn ß into "SS".
        return QString(text.at(0).toUpper());
    }
    return text;
}

}  // namespace

QString keyLabel(const QKeyEvent& event) {
    const int key = event.key();
    const bool right = isRightHandKey(event);
    switch (key) {
        case Qt::Key_Control:
            return modifierLabel("Control", right);
        case Qt::Key_Shift:
            return modifierLabel("Shift", right);
        case Qt::Key_Alt:
            return modifierLabel("Alt", right);
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            // Key_Super_R names its side by itself, so it counts as right even where
            // isRightHandKey says no, as the Windows version does for this code.
            return modifierLabel("Meta", right || key == Qt::Key_Super_R);
        default:
            break;
    }
    // Must come before the named keys and characters, which would label keypad codes "Home" or
    // "7". A flagged key that the table lacks falls through to them.
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        const QString keypad = keypadLabel(key);
        if (!keypad.isEmpty()) {
            return keypad;
        }
    }
    const QString named = namedKeyLabel(key);
    if (!named.isEmpty()) {
        return named;
    }
    // Qt's codes for keys that type nothing start at Key_Escape (0x01000000), so only codes below
    // it can stand for a character.
    if (key < Qt::Key_Escape) {
        return characterLabel(key);
    }
    // Keys such as AltGr end here, as no table above lists them.
    return QString();
}

}  // namespace zelvar::gui
