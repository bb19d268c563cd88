/*
 * Checks where UserStateFolder::path() places the program's state folder, and that enter() either
 * makes it with its assets folder and works there, or refuses with a reason and leaves the working
 * directory as it was. Each test points XDG_STATE_HOME at a place of its own before it asks, and
 * those that call enter() do so inside a temporary directory. Environment, working directory and
 * umask belong to the whole process, so scoped objects hold them for the length of one test. Two
 * tests are tables: Qt Test runs the function once for each row its `_data` partner adds.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "OrdinaryUser.h"
#include "ScopedVariable.h"
#include "ScopedWorkingDirectory.h"
#include "app/UserStateFolder.h"

using zelvar::gui::UserStateFolder;
using zelvar::gui::testing::ScopedVariable;
using zelvar::testing::ScopedWorkingDirectory;

namespace {

// lstat looks at a link itself, not at its target. The mask drops the file type and keeps the
// permission, set-id and sticky bits: a folder's 040700 becomes 0700. A path that cannot be read
// gives -1, which no mode equals, so a comparison with it fails.
int modeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : -1;
}

// Unlike the mode given to mkdir, chmod's is not cut by the umask, so 0777 or 01777 arrives in
// full.
bool setMode(const QString& path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// lchown changes the owner of a link itself and leaves its target alone, which the case of another
// user's link depends on. Giving a file away needs root.
bool giveAway(const QString& path) {
    return ::lchown(QFile::encodeName(path).constData(), zelvar::testing::kOrdinaryUser,
                    zelvar::testing::kOrdinaryGroup) == 0;
}

// Sets the umask for one test.
class ScopedUmask {
public:
    // umask() sets the new mask and returns the one before it, so a single call does both.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

private:
    mode_t old_;
};

// A place for the state home `base`, laid out by a case before the program looks.
using Layout = std::function<bool(const QString& base)>;

}  // namespace

// Lets a Layout travel through QVariant, as addColumn and QFETCH need. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Layout)

class UserStateFolderTest : public QObject {
    Q_OBJECT
private slots:
    void followsTheBaseDirectories_data() {
        QTest::addColumn<QByteArray>("stateHome");
        // Kept apart from the value because an unset variable and an empty one are different
        // cases, and the bytes alone cannot tell them apart.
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
        // Without either variable there is nothing to build a path from. A null QString compares
        // equal to an empty one, so either result passes.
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
        // The test's working directory, back at its end.
        const ScopedWorkingDirectory current(std::filesystem::current_path());
        // Neither `deep` nor `deep/state` exists yet, so enter() has to make the parents as well.
        const ScopedVariable state("XDG_STATE_HOME", scratch.filePath("deep/state").toLocal8Bit());
        QString error;
        QVERIFY2(UserStateFolder::enter(&error), qPrintable(error));
        const QString folder = scratch.filePath("deep/state/zelvar-hotkey");
        QVERIFY(QFileInfo(folder + "/assets").isDir());
        // Both sides are resolved, since the temporary directory may itself lie behind a link and
        // the two texts would then differ.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(folder).canonicalFilePath());

        // The next start finds it as it was left.
        QFile hotkey(folder + "/assets/currentHotkey.txt");
        QVERIFY(hotkey.open(QIODevice::WriteOnly));
        hotkey.write("ctrl + alt + s");
        // Closing flushes the text to disk, and a QFile that is still open could not be opened
        // again for reading below.
        hotkey.close();
        QDir::setCurrent(scratch.path());
        QVERIFY2(UserStateFolder::enter(&error), qPrintable(error));
        QVERIFY(hotkey.open(QIODevice::ReadOnly));
        QCOMPARE(hotkey.readAll(), QByteArray("ctrl + alt + s"));
    }

    void aFileWhereTheFolderBelongsIsAnErrorThatChangesNothing() {
        const QTemporaryDir scratch;
        // The test's working directory, back at its end.
        const ScopedWorkingDirectory current(std::filesystem::current_path());
        // A known starting point, so that the comparison at the end can tell whether enter()
        // moved.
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

    // XDG's base directories are to be made 0700, whatever the umask.
    void whatItMakesIsTheUsersAlone() {
        const QTemporaryDir scratch;
        const ScopedWorkingDirectory current(std::filesystem::current_path());
        // A mask of 0 takes nothing away: a folder made with 0777 would stay 0777, so the 0700
        // expected below can only come from the mode the program itself chooses.
        const ScopedUmask open(0);
        const ScopedVariable state("XDG_STATE_HOME", scratch.filePath("deep/state").toLocal8Bit());
        QString error;
        QVERIFY2(UserStateFolder::enter(&error), qPrintable(error));
        for (const char* made : {"deep", "deep/state", "deep/state/zelvar-hotkey",
                                 "deep/state/zelvar-hotkey/assets"}) {
            QCOMPARE(modeOf(scratch.filePath(made)), 0700);
        }
    }

    // Another user's folder, or one that another user can write in or put a link in, is refused
    // with the reason, and nothing changes: the program stays where it was.
    void aFolderThatIsNotTheUsersOwnIsRefused_data() {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QString>("refusal");  // a part of it; empty: accepted
        // The layouts capture this by value, because they run after this function has returned.
        const auto folder = [](const QString& base) { return base + "/zelvar-hotkey"; };
        // The folder is both open to all and given away; the expected text names the owner, so
        // ownership is what must be reported. "nobody" is an account's name here.
        QTest::newRow("another user's folder") << Layout([=](const QString& base) {
            return QDir().mkpath(folder(base)) && setMode(folder(base), 0777) &&
                   giveAway(folder(base));
        }) << QStringLiteral("zelvar-hotkey belongs to nobody");
        QTest::newRow("a folder others can write in") << Layout([=](const QString& base) {
            return QDir().mkpath(folder(base)) && setMode(folder(base), 0777);
        }) << QStringLiteral("other users can write in the folder %1/zelvar-hotkey (mode 0777)");
        QTest::newRow("assets of another user's") << Layout([=](const QString& base) {
            return QDir().mkpath(folder(base) + "/assets") && giveAway(folder(base) + "/assets");
        }) << QStringLiteral("assets belongs to nobody");
        QTest::newRow("a folder on the way that others can write in")
            << Layout(
                   [](const QString& base) { return QDir().mkpath(base) && setMode(base, 0777); })
            << QStringLiteral("other users can write in the folder %1 (mode 0777)");
        // With 0755 no one else can write in it, so the owner alone is the reason for the refusal.
        QTest::newRow("a folder on the way of another user's") << Layout([](const QString& base) {
            return QDir().mkpath(base) && setMode(base, 0755) && giveAway(base);
        }) << QStringLiteral("belongs to nobody");
        // The target stays the user's own and the sticky bit makes the folder itself acceptable,
        // so only the link's owner is left to refuse.
        QTest::newRow("another user's link in a sticky folder") << Layout([=](const QString& base) {
            return QDir().mkpath(base + "/elsewhere") && setMode(base, 01777) &&
                   QFile::link(base + "/elsewhere", folder(base)) && giveAway(folder(base));
        }) << QStringLiteral("the link %1/zelvar-hotkey belongs to nobody");
        // What users do: their own folder in a sticky one (as in /tmp), a link of their own to a
        // folder elsewhere, a folder open to their own group alone.
        QTest::newRow("the user's folder in a sticky folder") << Layout([](const QString& base) {
            // Only the sticky bit sets this apart from the refused 0777: with it, other users
            // cannot rename or remove entries they do not own.
            return QDir().mkpath(base) && setMode(base, 01777);
        }) << QString();
        QTest::newRow("the user's own link") << Layout([=](const QString& base) {
            return QDir().mkpath(base + "/elsewhere") &&
                   QFile::link(base + "/elsewhere", folder(base));
        }) << QString();
        QTest::newRow("open to the user's own group") << Layout([=](const QString& base) {
            return QDir().mkpath(folder(base)) && setMode(folder(base), 0770);
        }) << QString();
    }
    void aFolderThatIsNotTheUsersOwnIsRefused() {
        QFETCH(Layout, layout);
        QFETCH(QString, refusal);
        if (::geteuid() != 0) {
            QSKIP("giving a folder to another user needs root");
        }
        const QTemporaryDir scratch;
        const ScopedWorkingDirectory current(std::filesystem::current_path());
        QDir::setCurrent(scratch.path());
        const QString base = scratch.filePath("state");
        QVERIFY(layout(base));
        const ScopedVariable state("XDG_STATE_HOME", base.toLocal8Bit());
        QString error;
        const bool entered = UserStateFolder::enter(&error);
        if (refusal.isEmpty()) {
            QVERIFY2(entered, qPrintable(error));
            // Looked up from the working directory, so it shows both that enter() moved into the
            // folder and that assets is there.
            QVERIFY(QFileInfo(QDir::current().filePath("assets")).isDir());
            return;
        }
        QVERIFY(!entered);
        // `%1` becomes the state home of this run; a text without it comes back from arg()
        // unchanged, with a warning from Qt.
        QVERIFY2(error.contains(refusal.arg(base)), qPrintable(error));
        QCOMPARE(QDir::currentPath(), scratch.path());
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(UserStateFolderTest)
#include "UserStateFolderTest.moc"
