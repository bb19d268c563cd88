// The Startup folder's shortcut, written and read through the shell's own links (under Wine in
// the tests' prefix).
#include <QTest>
#include <filesystem>

#include "listener_control/LoginStartEntry.h"

using zelvar::gui::LoginStartEntry;
namespace LoginStart = zelvar::gui::LoginStart;

namespace {

// Whether the shortcut file is there. (QFileInfo takes a shortcut for a link and follows it to
// its program, which these tests' shortcuts do not have.)
bool shortcutExists() {
    return std::filesystem::exists(std::filesystem::path(LoginStart::entryPath().toStdWString()));
}

}  // namespace

class LoginStartEntryWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(LoginStart::remove(), QString()); }

    void theShortcutIsInTheStartupFolder() {
        // (Wine spells the folder "StartUp".)
        QVERIFY2(LoginStart::entryPath().endsWith(
                     QStringLiteral("\\Start Menu\\Programs\\Startup\\Zelvar Hotkey listener.lnk"),
                     Qt::CaseInsensitive),
                 qPrintable(LoginStart::entryPath()));
    }

    // Every character of the hotkey reaches the program as its one argument, however the system
    // splits the shortcut's arguments; the program and its folder are kept as they are.
    void theShortcutCarriesEveryCharacter_data() {
        QTest::addColumn<QString>("hotkey");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QStringLiteral("ctrl + alt + s")
                               << QStringLiteral("C:\\Zelvar Hotkey");
        QTest::newRow("quote") << QStringLiteral("ctrl + \"") << QStringLiteral("C:\\a b");
        QTest::newRow("backslash") << QStringLiteral("ctrl + alt + \\") << QStringLiteral("C:\\x");
        QTest::newRow("backslash before a quote")
            << QStringLiteral("ctrl + \\\" + a") << QStringLiteral("C:\\x");
        QTest::newRow("command characters")
            << QStringLiteral("ctrl + %PATH% & ^") << QStringLiteral("C:\\100% & more");
        QTest::newRow("letters beyond ASCII")
            << QStringLiteral("alt + ä") << QStringLiteral("C:\\Jürgen\\ß");
    }
    void theShortcutCarriesEveryCharacter() {
        QFETCH(QString, hotkey);
        QFETCH(QString, folder);
        const LoginStartEntry entry{folder + QStringLiteral("\\quorvel.exe"), {hotkey}, folder};
        QCOMPARE(LoginStart::write(entry), QString());
        QVERIFY(shortcutExists());
        QString error;
        const std::optional<LoginStartEntry> read = LoginStart::read(error);
        QCOMPARE(error, QString());
        QVERIFY(read.has_value());
        QCOMPARE(read->program, entry.program);
        QCOMPARE(read->arguments, entry.arguments);
        QCOMPARE(read->workingDirectory, entry.workingDirectory);
    }

    void removingTakesTheShortcutAway() {
        QCOMPARE(LoginStart::write({QStringLiteral("C:\\x\\quorvel.exe"), {"ctrl + a"}, "C:\\x"}),
                 QString());
        QCOMPARE(LoginStart::remove(), QString());
        QVERIFY(!shortcutExists());
        QString error;
        QVERIFY(!LoginStart::read(error).has_value());
        QCOMPARE(error, QString());
        // No shortcut is no fault.
        QCOMPARE(LoginStart::remove(), QString());
    }
};

QTEST_GUILESS_MAIN(LoginStartEntryWindowsTest)
#include "LoginStartEntryWindowsTest.moc"
