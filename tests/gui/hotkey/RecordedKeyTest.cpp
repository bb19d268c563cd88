/*
 * Checks how a Qt key event becomes a RecordedKey and how a list of them becomes the stored hotkey
 * text. PhysicalKey samples pass through keyEvent() and RecordedKey::fromEvent(), and hotkeyText()
 * gives the names to compare. Each name is also read back with the listener's keyFromName(), so
 * the recorder and the listener cannot drift apart unnoticed. The remaining tests cover the
 * joining of several keys and what makes two keys equal.
 */
#include <QTest>

#include "KeyEvents.h"
#include "KeyName.h"
#include "hotkey/RecordedKey.h"

using namespace zelvar::gui::testing;
using zelvar::gui::hotkeyText;
using zelvar::gui::RecordedKey;

// Needed for the PhysicalKey column of the name table; it stands outside any namespace, as the
// macro demands.
Q_DECLARE_METATYPE(PhysicalKey)

namespace {
constexpr auto Keypad = Qt::KeypadModifier;

// Goes through a real QKeyEvent, so the tests cover the reading of the event as well as the
// naming.
RecordedKey recorded(const PhysicalKey& key) {
    return RecordedKey::fromEvent(keyEvent(QEvent::KeyPress, key));
}
}  // namespace

class RecordedKeyTest : public QObject {
    Q_OBJECT
private slots:
    void namesEveryKey_data() {
        QTest::addColumn<PhysicalKey>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("left Control") << kControlLeft << "ctrl";
        QTest::newRow("right Control") << kControlRight << "ctrl";
        QTest::newRow("left Shift") << kShiftLeft << "shift";
        QTest::newRow("right Shift") << kShiftRight << "shift";
        QTest::newRow("left Alt") << kAltLeft << "alt";
        QTest::newRow("right Alt") << kAltRight << "alt";
        QTest::newRow("left Windows key") << kSuperLeft << "meta";
        QTest::newRow("right Windows key") << kSuperRight << "meta";
        QTest::newRow("letter") << kA << "a";
        // No text is given here, so the name has to come from the key's codes.
        QTest::newRow("digit") << PhysicalKey{Qt::Key_7, 16, '7'} << "7";
        QTest::newRow("comma") << PhysicalKey{Qt::Key_Comma, 59, ','} << ",";
        QTest::newRow("plus sign") << PhysicalKey{Qt::Key_Plus, 21, '+'} << "+";
        QTest::newRow("shifted digit") << PhysicalKey{Qt::Key_Exclam, 10, '!'} << "!";
        QTest::newRow("space bar") << kSpace << " ";
        QTest::newRow("letter of another layout")
            << PhysicalKey{Qt::Key_Adiaeresis, 48, 0xe4} << "ä";
        // Upper-casing ß gives "SS", so a change of case on the way to the name would show here.
        QTest::newRow("sharp s stays one letter") << PhysicalKey{Qt::Key_ssharp, 20, 0xdf} << "ß";
        QTest::newRow("Enter") << PhysicalKey{Qt::Key_Return, 36, 0xff0d} << "enter";
        QTest::newRow("Escape") << PhysicalKey{Qt::Key_Escape, 9, 0xff1b} << "escape";
        QTest::newRow("Tab") << kTab << "tab";
        QTest::newRow("Page Down") << PhysicalKey{Qt::Key_PageDown, 117, 0xff56} << "page down";
        QTest::newRow("arrow") << PhysicalKey{Qt::Key_Up, 111, 0xff52} << "arrow up";
        QTest::newRow("Caps Lock") << PhysicalKey{Qt::Key_CapsLock, 66, 0xffe5} << "caps lock";
        QTest::newRow("Print Screen") << PhysicalKey{Qt::Key_Print, 107, 0xff61} << "print screen";
        QTest::newRow("menu key") << PhysicalKey{Qt::Key_Menu, 135, 0xff67} << "context menu";
        QTest::newRow("F1") << PhysicalKey{Qt::Key_F1, 67, 0xffbe} << "f1";
        QTest::newRow("F24") << PhysicalKey{Qt::Key_F24, 202, 0xffd5} << "f24";
        QTest::newRow("keypad digit") << PhysicalKey{Qt::Key_1, 87, 0xffb1, Keypad} << "numpad 1";
        // The same key as in the row above, scan code 87, now reported as End: its name must not
        // depend on Num Lock.
        QTest::newRow("keypad digit with Num Lock off")
            << PhysicalKey{Qt::Key_End, 87, 0xff9c, Keypad} << "numpad 1";
        QTest::newRow("keypad plus")
            << PhysicalKey{Qt::Key_Plus, 86, 0xffab, Keypad} << "numpad add";
        QTest::newRow("keypad times")
            << PhysicalKey{Qt::Key_Asterisk, 63, 0xffaa, Keypad} << "numpad multiply";
        QTest::newRow("keypad Enter")
            << PhysicalKey{Qt::Key_Enter, 104, 0xff8d, Keypad} << "numpad enter";
        // The empty name sends this row into the other branch of the test, where the key has to be
        // unset.
        QTest::newRow("a key without a name") << kLaunchMail << "";
    }

    void namesEveryKey() {
        QFETCH(PhysicalKey, key);
        QFETCH(QString, name);
        const RecordedKey pressed = recorded(key);
        // A list of one key gives the bare name, without a separator.
        QCOMPARE(hotkeyText({pressed}), name);
        // The listener reads the same vocabulary: the name it is given stands for the same key.
        if (!name.isEmpty()) {
            QVERIFY(pressed.key.has_value());
            QVERIFY2(zelvar::state::keyFromName(name.toStdString()) == pressed.key,
                     qPrintable("the listener reads another key from " + name));
        } else {
            QVERIFY(!pressed.key.has_value());
        }
    }

    void joinsInPressOrderWithoutMerging() {
        QCOMPARE(hotkeyText({recorded(kControlLeft), recorded(kControlRight), recorded(kA)}),
                 QStringLiteral("ctrl + ctrl + a"));
        // Modifiers are not moved to the front: the order of the list is the order of the text.
        QCOMPARE(hotkeyText({recorded(kA), recorded(kControlLeft)}), QStringLiteral("a + ctrl"));
        // The space bar's name is a space itself, so two spaces follow the plus sign; trimming the
        // text would lose the key.
        QCOMPARE(hotkeyText({recorded(kControlLeft), recorded(kSpace)}),
                 QStringLiteral("ctrl +  "));
        // The unnamed key keeps its place as an empty name between two separators.
        QCOMPARE(hotkeyText({recorded(kControlLeft), recorded(kLaunchMail), recorded(kA)}),
                 QStringLiteral("ctrl +  + a"));
        QCOMPARE(hotkeyText({}), QString());
    }

    void leftAndRightAreDifferentKeys() {
        QVERIFY(!(recorded(kControlLeft) == recorded(kControlRight)));
        // A key is recognised by its place on the keyboard, whatever Shift made it type.
        const RecordedKey pressed = recorded(PhysicalKey{Qt::Key_Exclam, 10, '!'});
        // This is what arrives when Shift is let go before the digit: pressed as "!", released as
        // "1", both with scan code 10. Compared by key code or keysym, the release would not match
        // its press.
        const RecordedKey released = recorded(PhysicalKey{Qt::Key_1, 10, '1'});
        QVERIFY(pressed == released);
    }
};

QTEST_MAIN(RecordedKeyTest)
#include "RecordedKeyTest.moc"
