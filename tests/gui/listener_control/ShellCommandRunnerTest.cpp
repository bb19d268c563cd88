/*
 * These tests hand command text to a ShellCommandRunner, run real programs such as sh, touch and
 * sleep, and check the outcome, the reported process ids and what reached standard output. Most go
 * through runToEnd, which turns the runner's callbacks into one Run value. Where output matters, a
 * CapturedStdout is created before the run, so that the echoed command is caught too.
 */
#include <signal.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "CapturedStdout.h"
#include "listener_control/ShellCommandRunner.h"

using zelvar::gui::ShellCommandRunner;
using zelvar::testing::CapturedStdout;

namespace {

// An empty outcome means that none was reported within the wait. The process ids are kept in the
// order the programs started.
struct Run {
    std::optional<ShellCommandRunner::Outcome> outcome;
    QList<qint64> started;
};

// Runs `text` with a runner of its own and waits for the outcome.
Run runToEnd(const QString& text) {
    Run run;
    // Declared after run, so it is destroyed first: its callbacks write into run by reference.
    ShellCommandRunner runner;
    runner.run(
        text, [&](const ShellCommandRunner::Outcome& outcome) { run.outcome = outcome; },
        [&](qint64 pid) { run.started << pid; });
    // The result is not checked here. After ten seconds without an outcome the optional stays
    // empty, and the callers' test of run.outcome fails before anything is read from it.
    [[maybe_unused]] const bool ended =
        QTest::qWaitFor([&] { return run.outcome.has_value(); }, 10000);
    return run;
}

}  // namespace

class ShellCommandRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void echoesTheCommandAndForwardsItsOutput() {
        CapturedStdout output;
        const Run run = runToEnd("printf 'from the program\\n'");
        QVERIFY(run.outcome && run.outcome->succeeded);
        QCOMPARE(run.started.size(), 1);
        QVERIFY(run.started[0] > 0);
        // The echo comes first and quotes the argument with double quotes, whatever quotes were
        // typed. Its \n is still a backslash and an n; printf makes the line break in the second
        // line.
        QCOMPARE(output.text(),
                 std::string("$ printf \"from the program\\n\"\nfrom the program\n"));
    }

    void aNonZeroExitFailsNamingCommandCodeAndFolder() {
        CapturedStdout output;
        const Run run = runToEnd("sh -c 'exit 3'");
        QVERIFY(run.outcome && !run.outcome->succeeded);
        QVERIFY2(run.outcome->failure.contains("sh -c 'exit 3'"), qPrintable(run.outcome->failure));
        QVERIFY(run.outcome->failure.contains("code 3"));
        QVERIFY(run.outcome->failure.contains(QDir::currentPath()));
    }

    void aProgramEndedFromOutsideFails() {
        CapturedStdout output;
        // $$ is the shell's own process id, so the shell ends by a signal and not with an exit
        // code.
        const Run run = runToEnd("sh -c 'kill -KILL $$'");
        QVERIFY(run.outcome && !run.outcome->succeeded);
    }

    void aProgramThatCannotStartFails() {
        CapturedStdout output;
        const Run run = runToEnd("no-such-program-anywhere \"a b\"");
        QVERIFY(run.outcome && !run.outcome->succeeded);
        QVERIFY(run.started.isEmpty());
        // The command is echoed even though no program started, with the quotes around the
        // argument that holds a space.
        QVERIFY(output.contains("$ no-such-program-anywhere \"a b\"\n"));
    }

    void anUnmatchedQuoteFailsBeforeAnythingStarts() {
        CapturedStdout output;
        // The text has two quotes, but the line break leaves one on each line, so neither line is
        // complete by itself. Not even the echo may appear.
        const Run run = runToEnd("quorvel \"ctrl + a\n\"");
        QVERIFY(run.outcome && !run.outcome->succeeded);
        QVERIFY(run.started.isEmpty());
        QCOMPARE(output.text(), std::string());
    }

    void linesRunInTurnUntilOneFails() {
        CapturedStdout output;
        QTemporaryDir folder;
        const QString first = folder.filePath("first");
        const QString third = folder.filePath("third");
        const Run run = runToEnd(QStringLiteral("touch %1\nfalse\ntouch %2").arg(first, third));
        QVERIFY(run.outcome && !run.outcome->succeeded);
        QVERIFY(QFile::exists(first));
        QVERIFY(!QFile::exists(third));
        // touch and false both started; false then failed, so the third line was never reached.
        QCOMPARE(run.started.size(), 2);
    }

    void theOutcomeComesFromTheEventLoop() {
        bool done = false;
        ShellCommandRunner runner;
        // Even with nothing to run, the callback must not be called from inside run(), so a caller
        // can finish its own setup first.
        runner.run("", [&](const ShellCommandRunner::Outcome&) { done = true; });
        QVERIFY(!done);
        QTRY_VERIFY(done);
    }

    // The GUI may close while the listener it started runs: the listener goes on.
    void aProgramOutlivesItsRunner() {
        qint64 pid = 0;
        auto runner = std::make_unique<ShellCommandRunner>();
        runner->run(
            "sleep 30", [](const ShellCommandRunner::Outcome&) {},
            [&](qint64 started) { pid = started; });
        QTRY_VERIFY(pid > 0);
        runner.reset();
        QTest::qWait(100);
        // Signal 0 delivers nothing; a result of 0 says the process id still exists. The wait
        // before it gives an end caused by the runner's destruction time to show.
        QCOMPARE(::kill(static_cast<pid_t>(pid), 0), 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
};

QTEST_GUILESS_MAIN(ShellCommandRunnerTest)
#include "ShellCommandRunnerTest.moc"
