/*
 * Checks which folder holds the program's state for given values of XDG_STATE_HOME and HOME, and
 * what entering that folder does to the disk and the working directory. The table-driven test only
 * asks for the path, while the other two call enter() on a temporary folder and inspect the
 * result. Environment and working directory belong to the whole process, so the tests change them
 * under scoped guards.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "ScopedVariable.h"
#include "ScopedWorkingDirectory.h"
#include "app/UserStateFolder.h"

using zelvar::gui::UserStateFolder;
using zelvar::gui::testing::ScopedVariable;
using zelvar::testing::ScopedWorkingDirectory;

class UserStateFolderTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheBaseDirectories_data() {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<bool>("stateHomeSet");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("state home given")
            << QByteArray("/var/state") << true << QByteArray("/home/anna")
            << QStringLiteral("/var/state/zelvar-hotkey");
        QTest::newRow("state home unset")
            << QByteArray() << false << QByteArray("/home/anna")
            << QStringLiteral("/home/anna/.local/state/zelvar-hotkey");
        // Set but empty counts the same as unset: the path falls back to .local/state under the
        // home folder.
        QTest::newRow("state home empty")
            << QByteArray() << true << QByteArray("/home/anna")
            << QStringLiteral("/home/anna/.local/state/zelvar-hotkey");
        // A relative path is invalid there, and is ignored.
        QTest::newRow("state home relative")
            << QByteArray("state") << true << QByteArray("/home/anna")
            << QStringLiteral("/home/anna/.local/state/zelvar-hotkey");
        // With neither variable there is nothing to build a path from, and the result is an empty
        // string.
        QTest::newRow("no home at all") << QByteArray() << false << QByteArray() << QString();
    }

    void followsTheBaseDirectories() {
        QFETCH(QByteArray, stateHome);
        QFETCH(bool, stateHomeSet);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        const ScopedVariable state("XDG_STATE_HOME", stateHome, stateHomeSet);
        // An empty home column leaves HOME unset instead of setting it to an empty value.
        const ScopedVariable homeVariable("HOME", home, !home.isEmpty());
        QCOMPARE(UserStateFolder::path(), expected);
    }

    void makesTheFolderAndItsAssetsAndWorksThere() {
        const QTemporaryDir scratch;
        // The test's working directory, back at its end.
        const ScopedWorkingDirectory current(std::filesystem::current_path());
        // Neither "deep" nor "state" exists yet, so enter() has to make the whole chain of
        // parents.
        const ScopedVariable state("XDG_STATE_HOME", scratch.filePath("deep/state").toLocal8Bit());
        QString error;
        QVERIFY2(UserStateFolder::enter(&error), qPrintable(error));
        const QString folder = scratch.filePath("deep/state/zelvar-hotkey");
        QVERIFY(QFileInfo(folder + "/assets").isDir());
        // Both sides are resolved first, so a temporary folder reached through a symbolic link
        // still compares equal.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(folder).canonicalFilePath());

        // The next start finds it as it was left.
        QFile hotkey(folder + "/assets/currentHotkey.txt");
        QVERIFY(hotkey.open(QIODevice::WriteOnly));
        hotkey.write("ctrl + alt + s");
        hotkey.close();
        // Leaves the folder, so that the second enter() begins elsewhere. The QFile holds an
        // absolute path and is not affected.
        QDir::setCurrent(scratch.path());
        QVERIFY2(UserStateFolder::enter(&error), qPrintable(error));
        QVERIFY(hotkey.open(QIODevice::ReadOnly));
        QCOMPARE(hotkey.readAll(), QByteArray("ctrl + alt + s"));
    }

    void aFileWhereTheFolderBelongsIsAnErrorThatChangesNothing() {
        const QTemporaryDir scratch;
        // The test's working directory, back at its end.
        const ScopedWorkingDirectory current(std::filesystem::current_path());
        QDir::setCurrent(scratch.path());
        // A plain file stands where the parent folder should be, so no folder can be made beneath
        // it.
        QFile blocker(scratch.filePath("state"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const ScopedVariable state("XDG_STATE_HOME", scratch.filePath("state").toLocal8Bit());
        QString error;
        QVERIFY(!UserStateFolder::enter(&error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(scratch.filePath("state"))),
                 qPrintable(error));
        QCOMPARE(QDir::currentPath(), scratch.path());
        QVERIFY(QFileInfo(scratch.filePath("state")).isFile());
    }
};

QTEST_GUILESS_MAIN(UserStateFolderTest)
#include "UserStateFolderTest.moc"
