#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/UserStateFolder.h"

using zelvar::gui::UserStateFolder;

namespace {

// Sets or clears a variable for one test, and puts it back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value, bool set = true)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (set) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// The working directory of the test, back at its end.
class ScopedCurrentFolder {
public:
    ScopedCurrentFolder() : old_(QDir::currentPath()) {}
    ~ScopedCurrentFolder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

}  // namespace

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
        QTest::newRow("state home empty")
            << QByteArray() << true << QByteArray("/home/anna")
            << QStringLiteral("/home/anna/.local/state/zelvar-hotkey");
        // A relative path is invalid there, and is ignored.
        QTest::newRow("state home relative")
            << QByteArray("state") << true << QByteArray("/home/anna")
            << QStringLiteral("/home/anna/.local/state/zelvar-hotkey");
        QTest::newRow("no home at all") << QByteArray() << false << QByteArray() << QString();
    }

    void followsTheBaseDirectories() {
        QFETCH(QByteArray, stateHome);
        QFETCH(bool, stateHomeSet);
        QFETCH(QByteArray, home);
        QFETCH(QString, expected);
        const ScopedVariable state("XDG_STATE_HOME", stateHome, stateHomeSet);
        const ScopedVariable homeVariable("HOME", home, !home.isEmpty());
        QCOMPARE(UserStateFolder::path(), expected);
    }

    void makesTheFolderAndItsAssetsAndWorksThere() {
        const QTemporaryDir scratch;
        const ScopedCurrentFolder current;
        const ScopedVariable state("XDG_STATE_HOME", scratch.filePath("deep/state").toLocal8Bit());
        QString error;
        QVERIFY2(UserStateFolder::enter(&error), qPrintable(error));
        const QString folder = scratch.filePath("deep/state/zelvar-hotkey");
        QVERIFY(QFileInfo(folder + "/assets").isDir());
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(folder).canonicalFilePath());

        // The next start finds it as it was left.
        QFile hotkey(folder + "/assets/currentHotkey.txt");
        QVERIFY(hotkey.open(QIODevice::WriteOnly));
        hotkey.write("ctrl + alt + s");
        hotkey.close();
        QDir::setCurrent(scratch.path());
        QVERIFY2(UserStateFolder::enter(&error), qPrintable(error));
        QVERIFY(hotkey.open(QIODevice::ReadOnly));
        QCOMPARE(hotkey.readAll(), QByteArray("ctrl + alt + s"));
    }

    void aFileWhereTheFolderBelongsIsAnErrorThatChangesNothing() {
        const QTemporaryDir scratch;
        const ScopedCurrentFolder current;
        QDir::setCurrent(scratch.path());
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
