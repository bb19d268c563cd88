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
        QTest::newRow("a letter alone") << "a" << kPattern;
        QTest::newRow("a key without a name") << "ctrl +  + a" << kNameless;
        QTest::newRow("beyond ASCII") << "ctrl + \u00E4"
                                      << "";
    }

    void refusesWithTheRulesReason() {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QCOMPARE(hotkeyRefusal(text).value_or(QString()), refusal);
    }

    void aRefusalShowsExactlyOneNotice() {
        zelvar::gui::testing::AppUnderTest subject;
        QStringList shown;
        connect(&subject.notices(), &zelvar::gui::NoticeHost::noticeShown,
                [&](const QString& message) { shown << message; });
        QVERIFY(!checkHotkey(&subject.page(), "ctrl"));
        QVERIFY(checkHotkey(&subject.page(), "ctrl + a"));
        QTest::qWait(50);
        QCOMPARE(shown, QStringList{kTooFew});
    }
};

QTEST_MAIN(HotkeyCheckTest)
#include "HotkeyCheckTest.moc"
