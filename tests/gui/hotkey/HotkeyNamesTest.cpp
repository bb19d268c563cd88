/*
 * Checks how key events become the words of a hotkey text. Each table row sends a made-up press
 * through keyLabel, compares the label, and then maps the expected label to the name the text is
 * built from. Names that aren't empty are also parsed by the listener's own vocabulary and turned
 * back, so that both sides have to agree on them. The other tests cover joining recorded keys into
 * one text and telling recorded keys apart.
 */
#include <QTest>

#include "KeyEvents.h"
#include "KeyName.h"
#include "hotkey/HotkeyNames.h"
#include "hotkey/KeyLabel.h"
#include "hotkey/RecordedKey.h"

using namespace zelvar::gui::testing;
using zelvar::gui::hotkeyText;
using zelvar::gui::keyLabel;
using zelvar::gui::mapKeyToLabel;
using zelvar::gui::RecordedKey;

// Lets QTest keep a PhysicalKey in a table column, which goes through QVariant; the macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(PhysicalKey)

namespace {
// Goes with the number pad rows: Qt::Key_Plus gives "+" in the row without it and "Numpad Add" in
// the row with it, where the key's place differs too.
constexpr auto Keypad = Qt::KeypadModifier;

// Records a press built by hand, with no widget or focus involved.
RecordedKey recorded(const PhysicalKey& key) {
    return RecordedKey::fromEvent(keyEvent(QEvent::KeyPress, key));
}
}  // namespace

class HotkeyNamesTest : public QObject {
    Q_OBJECT
private slots:
    void namesEveryKey_data() {
        QTest::addColumn<PhysicalKey>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("left Control") << kControlLeft << "Control Left"
                                      << "ctrl";
        QTest::newRow("right Control") << kControlRight << "Control Right"
                                       << "ctrl";
        QTest::newRow("left Shift") << kShiftLeft << "Shift Left"
                                    << "shift";
        QTest::newRow("right Shift") << kShiftRight << "Shift Right"
                                     << "shift";
        QTest::newRow("left Alt") << kAltLeft << "Alt Left"
                                  << "alt";
        QTest::newRow("right Alt") << kAltRight << "Alt Right"
                                   << "alt";
        QTest::newRow("left Windows key") << kSuperLeft << "Meta Left"
                                          << "meta";
        QTest::newRow("right Windows key") << kSuperRight << "Meta Right"
                                           << "meta";
        QTest::newRow("letter") << kA << "A"
                                << "a";
        QTest::newRow("digit") << PhysicalKey{Qt::Key_7, 16, '7'} << "7"
                               << "7";
        QTest::newRow("comma") << PhysicalKey{Qt::Key_Comma, 59, ','} << ","
                               << ",";
        QTest::newRow("plus sign") << PhysicalKey{Qt::Key_Plus, 21, '+'} << "+"
                                   << "+";
        QTest::newRow("shifted digit") << PhysicalKey{Qt::Key_Exclam, 10, '!'} << "!"
                                       << "!";
        QTest::newRow("space bar") << kSpace << " "
                                   << " ";
        QTest::newRow("letter of another layout")
            << PhysicalKey{Qt::Key_Adiaeresis, 48, 0xe4} << "Ä"
            << "ä";
        // Upper-casing ß by the full Unicode rules gives the two letters SS, so unlike ä, whose
        // label is Ä, it has to keep its small form.
        QTest::newRow("sharp s stays one letter") << PhysicalKey{Qt::Key_ssharp, 20, 0xdf} << "ß"
                                                  << "ß";
        QTest::newRow("Enter") << PhysicalKey{Qt::Key_Return, 36, 0xff0d} << "Enter"
                               << "enter";
        QTest::newRow("Escape") << PhysicalKey{Qt::Key_Escape, 9, 0xff1b} << "Escape"
                                << "escape";
        QTest::newRow("Tab") << kTab << "Tab"
                             << "tab";
        QTest::newRow("Page Down") << PhysicalKey{Qt::Key_PageDown, 117, 0xff56} << "Page Down"
                                   << "page down";
        QTest::newRow("arrow") << PhysicalKey{Qt::Key_Up, 111, 0xff52} << "Arrow Up"
                               << "arrow up";
        QTest::newRow("Caps Lock") << PhysicalKey{Qt::Key_CapsLock, 66, 0xffe5} << "Caps Lock"
                                   << "caps lock";
        QTest::newRow("Print Screen") << PhysicalKey{Qt::Key_Print, 107, 0xff61} << "Print Screen"
                                      << "print screen";
        QTest::newRow("menu key") << PhysicalKey{Qt::Key_Menu, 135, 0xff67} << "Context Menu"
                                  << "context menu";
        QTest::newRow("F1") << PhysicalKey{Qt::Key_F1, 67, 0xffbe} << "F1"
                            << "f1";
        QTest::newRow("F24") << PhysicalKey{Qt::Key_F24, 202, 0xffd5} << "F24"
                             << "f24";
        QTest::newRow("keypad digit") << PhysicalKey{Qt::Key_1, 87, 0xffb1, Keypad} << "Numpad 1"
                                      << "numpad 1";
        // With Num Lock off the same key, 87 as in the row above, reports Key_End; its label must
        // still be that of the digit.
        QTest::newRow("keypad digit with Num Lock off")
            << PhysicalKey{Qt::Key_End, 87, 0xff9c, Keypad} << "Numpad 1"
            << "numpad 1";
        QTest::newRow("keypad plus")
            << PhysicalKey{Qt::Key_Plus, 86, 0xffab, Keypad} << "Numpad Add"
            << "numpad add";
        QTest::newRow("keypad times")
            << PhysicalKey{Qt::Key_Asterisk, 63, 0xffaa, Keypad} << "Numpad Multiply"
            << "numpad multiply";
        QTest::newRow("keypad Enter")
            << PhysicalKey{Qt::Key_Enter, 104, 0xff8d, Keypad} << "Numpad Enter"
            << "numpad enter";
        // Both texts are empty, which also skips the listener's part of the test.
        QTest::newRow("a key without a name") << kLaunchMail << ""
                                              << "";
    }

    void namesEveryKey() {
        QFETCH(PhysicalKey, key);
        QFETCH(QString, label);
        QFETCH(QString, name);
        QCOMPARE(keyLabel(keyEvent(QEvent::KeyPress, key)), label);
        // Starts from the table's label, not from keyLabel's result, so each step is checked by
        // itself.
        QCOMPARE(mapKeyToLabel(label), name);
        // The listener reads the same vocabulary: every name it is given, it knows.
        if (!name.isEmpty()) {
            const auto known = zelvar::state::keyFromName(name.toStdString());
            QVERIFY2(known.has_value(), qPrintable("the listener does not know " + name));
            // Being known isn't enough: the name must come back unchanged, which rules out its
            // being read as a different key.
            QCOMPARE(QString::fromStdString(zelvar::state::keyName(*known)), name);
        }
    }

    void joinsInPressOrderWithoutMerging() {
        QCOMPARE(hotkeyText({recorded(kControlLeft), recorded(kControlRight), recorded(kA)}),
                 QStringLiteral("ctrl + ctrl + a"));
        QCOMPARE(hotkeyText({recorded(kA), recorded(kControlLeft)}), QStringLiteral("a + ctrl"));
        QCOMPARE(hotkeyText({recorded(kControlLeft), recorded(kSpace)}),
                 QStringLiteral("ctrl +  "));
        // The nameless key still takes its place, so two separators meet with nothing between
        // them; the gap isn't closed up to "ctrl + a".
        QCOMPARE(hotkeyText({recorded(kControlLeft), recorded(kLaunchMail), recorded(kA)}),
                 QStringLiteral("ctrl +  + a"));
        QCOMPARE(hotkeyText({}), QString());
    }

    void leftAndRightAreDifferentKeys() {
        // Both are called ctrl in the text, so equality has to look at more than the name.
        QVERIFY(!(recorded(kControlLeft) == recorded(kControlRight)));
        // A key is recognised by its place on the keyboard, whatever Shift made it type.
        const RecordedKey pressed = recorded(PhysicalKey{Qt::Key_Exclam, 10, '!'});
        // The press is Key_Exclam and the release Key_1, but both carry 10 as their place, so they
        // are the same key.
        const RecordedKey released = recorded(PhysicalKey{Qt::Key_1, 10, '1'});
        QVERIFY(pressed == released);
    }
};

QTEST_MAIN(HotkeyNamesTest)
#include "HotkeyNamesTest.moc"
