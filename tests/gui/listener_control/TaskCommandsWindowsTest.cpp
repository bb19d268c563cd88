#include <QTest>

#include "listener_control/TaskCommands.h"

namespace TaskCommands = zelvar::gui::TaskCommands;

class TaskCommandsWindowsTest : public QObject {
    Q_OBJECT
private slots:
    // The stop shows the command line that ends that task at once.
    void theCommandsSayWhatTheyMean() {
        QCOMPARE(TaskCommands::killCommand(10432), QStringLiteral("taskkill /F /PID 10432"));
        QCOMPARE(TaskCommands::listenerProgram(), QStringLiteral("quorvel.exe"));
    }
};

QTEST_GUILESS_MAIN(TaskCommandsWindowsTest)
#include "TaskCommandsWindowsTest.moc"
