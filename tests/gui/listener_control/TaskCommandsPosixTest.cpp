/*
 * Hand-written task lists go through TaskCommands::showsListener, which is asked about process id
 * 10432 each time. Only a line with exactly that number and exactly the name quorvel counts.
 */
#include <QTest>

#include "listener_control/TaskCommands.h"

namespace TaskCommands = zelvar::gui::TaskCommands;

class TaskCommandsPosixTest : public QObject {
    Q_OBJECT
private slots:
    void recognisesTheListenerInTheTaskList_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("listener");
        QTest::newRow("the listener") << "  10432 quorvel\n" << true;
        QTest::newRow("another program with that number") << "  10432 sleep\n" << false;
        QTest::newRow("nothing listed") << "" << false;
        // 104321 begins with 10432, so a search for the digits alone would wrongly accept this
        // line.
        QTest::newRow("the number inside another") << "  104321 quorvel\n" << false;
        QTest::newRow("a program named like the listener") << "  10432 quorvel2\n" << false;
    }

    void recognisesTheListenerInTheTaskList() {
        QFETCH(QString, output);
        QFETCH(bool, listener);
        QCOMPARE(TaskCommands::showsListener(output, 10432), listener);
    }
};

QTEST_GUILESS_MAIN(TaskCommandsPosixTest)
#include "TaskCommandsPosixTest.moc"
