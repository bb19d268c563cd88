/*
 * Compares the messages a user gets about a hotkey text with their exact wording: why it is
 * refused, and what typing a Shift hotkey takes away. Both come back as optionals, and the tables
 * write an absent message as the empty string. The last test runs the check on a live page and
 * collects what its notice host shows, so there the return value and the visible notice are both
 * held to the rule.
 */
#include <QTest>

#include "AppUnderTest.h"
#include "common/SnackBarNotice.h"
#include "hotkey/HotkeyCheck.h"

using zelvar::gui::checkHotkey;
using zelvar::gui::hotkeyRefusal;

namespace {
const QString kPattern =
    QStringLiteral("Hotkey must contain Ctrl, Alt, or Shift and at least one letter.");
const QString kTooFew = QStringLiteral("Please select 2 or more keys.");
const QString kNameless =
    QStringLiteral("Hotkey can't contain a key without a name, such as a dead key or a media key.");
}  // namespace

class HotkeyCheckTest : public QObject {
    Q_OBJECT
private slots:
    // The rules themselves are the state's (its tests go through them); the recorder's check
    // gives their reasons in the user's words.
    void refusesWithTheRulesReason_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");  // empty: accepted
        QTest::newRow("accepted") << "ctrl + a"
                                  << "";
        // A single key too, yet the reason given is the missing modifier; the last test shows that
        // Ctrl alone gets the other reason, that of too few keys.
        QTest::newRow("a letter alone") << "a" << kPattern;
        // A nameless key leaves an empty name between two separators, hence the two blanks in a
        // row.
        QTest::newRow("a key without a name") << "ctrl +  + a" << kNameless;
        QTest::newRow("beyond ASCII") << "ctrl + \u00E4"
                                      << "";
    }

    void refusesWithTheRulesReason() {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        // No refusal turns into a null QString, which compares equal to the table's empty one.
        QCOMPARE(hotkeyRefusal(text).value_or(QString()), refusal);
    }

    // Only Shift with one key that types a character takes typing from the user.
    void saysWhatAShiftHotkeyTakes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");  // empty: none
        QTest::newRow("a letter")
            << "shift + a"
            << "Shift + A will no longer type a capital A while the listener runs.";
        QTest::newRow("both Shift keys")
            << "shift + shift + q"
            << "Shift + Q will no longer type a capital Q while the listener runs.";
        QTest::newRow("a letter beyond ASCII")
            << "shift + \u00E4"
            << "Shift + \u00C4 will no longer type a capital \u00C4 while the listener runs.";
        QTest::newRow("a digit")
            << "shift + 1"
            << "Shift + 1 will no longer type what it types with Shift while the listener runs.";
        // After the separator " + " comes one more blank, which is the key; the notice has to
        // spell it Space.
        QTest::newRow("the space bar")
            << "shift +  "
            << "Shift + Space will no longer type what it types with Shift while the listener "
               "runs.";
        QTest::newRow("with Control") << "ctrl + shift + a"
                                      << "";
        QTest::newRow("a key that types nothing") << "shift + f1"
                                                  << "";
        QTest::newRow("two keys") << "shift + a + b"
                                  << "";
        QTest::newRow("Shift alone") << "shift + shift"
                                     << "";
        QTest::newRow("no Shift") << "ctrl + a"
                                  << "";
    }

    void saysWhatAShiftHotkeyTakes() {
        QFETCH(QString, text);
        QFETCH(QString, notice);
        QCOMPARE(zelvar::gui::hotkeyTakesTyping(text).value_or(QString()), notice);
    }

    void aRefusalShowsExactlyOneNotice() {
        zelvar::gui::testing::AppUnderTest subject;
        QStringList shown;
        connect(&subject.notices(), &zelvar::gui::NoticeHost::noticeShown,
                [&](const QString& message) { shown << message; });
        QVERIFY(!checkHotkey(&subject.page(), "ctrl"));
        QVERIFY(checkHotkey(&subject.page(), "ctrl + a"));
        // Gives a second notice, from either call, time to arrive before the list is compared.
        QTest::qWait(50);
        QCOMPARE(shown, QStringList{kTooFew});
    }
};

QTEST_MAIN(HotkeyCheckTest)
#include "HotkeyCheckTest.moc"
