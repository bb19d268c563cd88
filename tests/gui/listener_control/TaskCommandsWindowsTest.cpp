#include <QTest>

#include "listener_control/TaskCommands.h"

namespace TaskCommands = zelvar::gui::TaskCommands;

// What Windows' tasklist prints for the listener query (/FO CSV /NH), as captured on Windows 10
// and 11: one quoted row per task, CRLF line ends, or one line of information when none matches.
class TaskCommandsWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void recognisesTheListenerInTheTaskList_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("listener");
        QTest::newRow("the listener")
            << "\"quorvel.exe\",\"10432\",\"Console\",\"1\",\"5,120 K\"\r\n"
            << true;
        QTest::newRow("the listener, in capitals and another session")
            << "\"QUORVEL.EXE\",\"10432\",\"RDP-Tcp#3\",\"2\",\"5.120 K\"\r\n"
            << true;
        QTest::newRow("no task matches")
            << "INFO: No tasks are running which match the specified criteria.\r\n"
            << false;
        QTest::newRow("another program with that number")
            << "\"notepad.exe\",\"10432\",\"Console\",\"1\",\"14,336 K\"\r\n"
            << false;
        QTest::newRow("the number inside another")
            << "\"quorvel.exe\",\"104321\",\"Console\",\"1\",\"5,120 K\"\r\n"
            << false;
        QTest::newRow("a program named like the listener")
            << "\"quorvel.exe.exe\",\"10432\",\"Console\",\"1\",\"5,120 K\"\r\n"
            << false;
        QTest::newRow("nothing printed") << "" << false;
    }

    void recognisesTheListenerInTheTaskList() {
        QFETCH(QString, output);
        QFETCH(bool, listener);
        QCOMPARE(TaskCommands::showsListener(output, 10432), listener);
    }

    // The query names only the listener with this number; the stop ends that task at once.
    void theCommandsSayWhatTheyMean() {
        const TaskCommands::TaskQuery query = TaskCommands::listenerQuery(10432);
        QCOMPARE(query.program, QStringLiteral("tasklist"));
        QCOMPARE(query.arguments, (QStringList{"/FI", "PID eq 10432", "/FI",
                                               "IMAGENAME eq quorvel.exe", "/FO", "CSV", "/NH"}));
        QCOMPARE(TaskCommands::killCommand(10432), QStringLiteral("taskkill /F /PID 10432"));
        QCOMPARE(TaskCommands::listenerProgram(), QStringLiteral("quorvel.exe"));
    }
};

QTEST_GUILESS_MAIN(TaskCommandsWindowsTest)
#include "TaskCommandsWindowsTest.moc"
