#include <QTest>
#include <functional>
#include <regex>

#include "AppUnderTest.h"
#include "common/SnackBarNotice.h"
#include "hotkey/HotkeyCheck.h"

using zelvar::gui::checkHotkey;
using zelvar::gui::hotkeyRefusal;

namespace {
const QString kPattern =
    QStringLiteral("Hotkey must contain Ctrl, Alt, or Shift and at least one letter.");
const QString kTooFew = QStringLiteral("Please select 2 or more keys.");
const QString kTooMany = QStringLiteral("Hotkey can't be more than 5 keys.");
const QString kMeta = QStringLiteral("Hotkey can't contain meta key.");
}  // namespace

class HotkeyCheckTest : public QObject {
    Q_OBJECT
private slots:
    void checksInOrder_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");  // empty: accepted
        QTest::newRow("empty") << "" << kPattern;
        QTest::newRow("a letter alone") << "a" << kPattern;
        QTest::newRow("ctrl alone") << "ctrl" << kTooFew;
        QTest::newRow("ctrl + a") << "ctrl + a"
                                  << "";
        QTest::newRow("ctrl + 1") << "ctrl + 1"
                                  << "";
        QTest::newRow("ctrl + shift") << "ctrl + shift"
                                      << "";
        QTest::newRow("four keys, seven pieces") << "ctrl + alt + shift + a"
                                                 << "";
        QTest::newRow("five keys, nine pieces") << "ctrl + alt + shift + a + b" << kTooMany;
        QTest::newRow("four keys, eight pieces") << "ctrl + shift + arrow up + a" << kTooMany;
        QTest::newRow("ctrl + meta") << "ctrl + meta" << kMeta;
        QTest::newRow("meta + a") << "meta + a" << kPattern;
        QTest::newRow("both Control keys") << "ctrl + ctrl"
                                           << "";
        QTest::newRow("Control and the space bar") << "ctrl +  "
                                                   << "";
        QTest::newRow("upper case") << "CTRL + A" << kPattern;
        QTest::newRow("a nameless key") << "ctrl +  + a"
                                        << "";
        QTest::newRow("ctrl inside a word") << "xctrl + a" << kPattern;
        QTest::newRow("ctrl next to a digit") << "ctrl1 + a" << kPattern;
        QTest::newRow("ctrl next to an underscore") << "ctrl_ + a" << kPattern;
        QTest::newRow("ctrl next to a non-ASCII letter") << "ctrlä + a"
                                                         << "";
        QTest::newRow("alt on the second line") << "a\nalt + b"
                                                << "";
        QTest::newRow("shift with punctuation") << "shift + ,"
                                                << "";
        QTest::newRow("meta in a word") << "alt + metaphor" << kMeta;
    }

    void checksInOrder() {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QCOMPARE(hotkeyRefusal(text).value_or(QString()), refusal);
    }

    // The rule was first written as an ECMAScript pattern with look-aheads ("." stops at line
    // breaks, \b sits between ASCII word characters and others); the check says exactly what it
    // says, over every text of up to three pieces from words, near-words, word characters,
    // separators, line breaks and a non-ASCII letter.
    void theModifierRuleSaysWhatThePatternSaid() {
        static const std::regex pattern("(?=.*\\b(ctrl|alt|shift)\\b)(?=.*[a-zA-Z])",
                                        std::regex::ECMAScript);
        const QStringList pieces{"ctrl", "alt", "shift", "ctr", "Alt", "x",     "_",
                                 "1",    " ",   "+",     "\n",  "\r",  "\u00E9"};
        int compared = 0;
        const std::function<void(const QString&, int)> each = [&](const QString& text, int left) {
            const bool refused = hotkeyRefusal(text) == std::optional<QString>(kPattern);
            QVERIFY2(refused != std::regex_search(text.toStdString(), pattern),
                     qPrintable(QStringLiteral("\"%1\"").arg(text)));
            ++compared;
            for (int index = 0; left > 0 && index < pieces.size(); ++index) {
                each(text + pieces[index], left - 1);
            }
        };
        each(QString(), 3);
        QCOMPARE(compared, 1 + 13 + 13 * 13 + 13 * 13 * 13);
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
