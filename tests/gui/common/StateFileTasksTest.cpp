/*
 * Checks the asynchronous reading and writing of the small state files: the hotkey, the process
 * number and the new-user mark. The calls take no path, so a test makes a state folder, enters it
 * with ScopedWorkingDirectory, and only then calls StateFileTasks. Work runs in the order it was
 * asked for, and its result comes back through the receiver's event loop, so a test has to wait
 * with a QTRY macro or qWait before it looks for an answer.
 */
#include <QTest>
#include <memory>

#include "ScopedWorkingDirectory.h"
#include "StateFolder.h"
#include "common/StateFileTasks.h"

namespace StateFileTasks = zelvar::gui::StateFileTasks;
using zelvar::testing::ScopedWorkingDirectory;
using zelvar::testing::StateFolder;

class StateFileTasksTest : public QObject {
    Q_OBJECT
private slots:
    void resultsArriveFromTheEventLoopAfterTheCallReturned() {
        StateFolder folder;
        ScopedWorkingDirectory inside(folder.root());
        folder.write("currentHotkey.txt", "ctrl + alt + a");
        // The space and the line ending around the digits are deliberate input: the value must
        // still be read as 10432.
        folder.write("PID.txt", " 10432\r\n");
        QObject receiver;
        QStringList events;
        std::optional<std::int64_t> pid;

        StateFileTasks::loadCurrentHotkey(&receiver,
                                          [&](const QString& text) { events << "hotkey " + text; });
        StateFileTasks::loadPID(&receiver, [&](std::optional<std::int64_t> value) {
            pid = value;
            events << "pid";
        });
        StateFileTasks::isNewUser(&receiver,
                                  [&](bool yes) { events << QString("new %1").arg(yes); });
        events << "returned";
        // Finishes the file work without turning the event loop, so the results exist but none may
        // have been delivered yet.
        StateFileTasks::waitForPendingWork();
        QCOMPARE(events, QStringList{"returned"});
        // The answers follow the order of the calls. "new 1" is true put through arg(): this test
        // writes no newuser.txt, which counts as a new user.
        QTRY_COMPARE(events, (QStringList{"returned", "hotkey ctrl + alt + a", "pid", "new 1"}));
        QCOMPARE(pid, std::optional<std::int64_t>(10432));
    }

    // Writes finish in the order they were asked for, so the last one asked for wins.
    void laterWritesWin() {
        StateFolder folder;
        ScopedWorkingDirectory inside(folder.root());
        QObject receiver;
        int finished = 0;
        for (int i = 0; i < 50; ++i) {
            StateFileTasks::saveHotkey(QStringLiteral("ctrl + %1").arg(i), &receiver,
                                       [&](const StateFileTasks::HotkeySave&) { ++finished; });
        }
        StateFileTasks::setNewUser(&receiver, [&](const QString&) { ++finished; });
        // 50 saves and one setNewUser make 51 answers. The last save has i = 49, so that is the
        // hotkey left in the file.
        QTRY_COMPARE(finished, 51);
        QCOMPARE(folder.read("currentHotkey.txt"), std::optional<std::string>("ctrl + 49"));
        QCOMPARE(folder.read("newuser.txt"), std::optional<std::string>("false"));
    }

    void aHotkeyOutsideAsciiIsStoredAsUtf8() {
        StateFolder folder;
        ScopedWorkingDirectory inside(folder.root());
        QObject receiver;
        QString readBack;
        // A save may go without a receiver and a callback. The load asked for next still sees its
        // text, because it runs after the save.
        StateFileTasks::saveHotkey(QStringLiteral("ctrl + ü"), nullptr, {});
        StateFileTasks::loadCurrentHotkey(&receiver, [&](const QString& text) { readBack = text; });
        QTRY_COMPARE(readBack, QStringLiteral("ctrl + ü"));
        QCOMPARE(folder.read("currentHotkey.txt"), std::optional<std::string>("ctrl + \xC3\xBC"));
    }

    void noResultReachesAReceiverThatIsGone() {
        StateFolder folder;
        ScopedWorkingDirectory inside(folder.root());
        auto receiver = std::make_unique<QObject>();
        bool called = false;
        StateFileTasks::loadCurrentHotkey(receiver.get(), [&](const QString&) { called = true; });
        // The receiver goes before the event loop has turned, so its callback cannot have run yet.
        receiver.reset();
        StateFileTasks::waitForPendingWork();
        // Turns the event loop, giving a wrongly delivered result the chance to show itself.
        QTest::qWait(50);
        QVERIFY(!called);
    }

    void failuresGiveTheNeutralDefaults() {
        StateFolder folder;
        ScopedWorkingDirectory inside(folder.root());
        // With the folder gone, both reads and writes fail: reads answer with defaults, writes
        // with an error text naming the path.
        std::filesystem::remove_all(folder.root() / "assets");
        QObject receiver;
        int answers = 0;
        StateFileTasks::loadCurrentHotkey(&receiver, [&](const QString& text) {
            QVERIFY(text.isEmpty());
            ++answers;
        });
        StateFileTasks::loadPID(&receiver, [&](std::optional<std::int64_t> value) {
            QVERIFY(!value);
            ++answers;
        });
        StateFileTasks::isNewUser(&receiver, [&](bool yes) {
            QVERIFY(yes);
            ++answers;
        });
        StateFileTasks::saveHotkey(QStringLiteral("ctrl + a"), &receiver,
                                   [&](const StateFileTasks::HotkeySave& save) {
                                       QVERIFY(save.error.contains(QStringLiteral("assets")));
                                       ++answers;
                                   });
        StateFileTasks::setNewUser(&receiver, [&](const QString& error) {
            QVERIFY(error.contains(QStringLiteral("assets/newuser.txt")));
            ++answers;
        });
        // A failed QVERIFY returns from its lambda before the count goes up, so reaching 5 means
        // that every callback ran and passed.
        QTRY_COMPARE(answers, 5);
    }
};

QTEST_GUILESS_MAIN(StateFileTasksTest)
#include "StateFileTasksTest.moc"
