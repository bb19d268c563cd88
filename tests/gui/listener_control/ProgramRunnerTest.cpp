/*
 * Checks how ProgramRunner starts a program, passes on its output and reports its end, using small
 * real programs such as printf, sh and sleep. Tests that need one finished launch go through
 * runToEnd, which keeps a runner alive while the event loop turns and returns what the callbacks
 * recorded. Outcomes arrive through that loop, so tests holding a runner themselves must wait in a
 * way that processes events.
 */
#include <signal.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "CapturedStdout.h"
#include "listener_control/ListenerLaunch.h"
#include "listener_control/ProgramRunner.h"

using zelvar::gui::ListenerLaunch;
using zelvar::gui::ProgramRunner;
using zelvar::testing::CapturedStdout;

namespace {

// The outcome stays empty if the wait ran out. The list gets one process number for each report of
// a start, so it stays empty when the program could not be started.
struct Run {
    std::optional<ProgramRunner::Outcome> outcome;
    QList<qint64> started;
};

// Runs the program with a runner of its own and waits for the outcome.
Run runToEnd(const QString& program, const QStringList& arguments) {
    // Declared before the runner, so it is destroyed after it: the callbacks write into it by
    // reference.
    Run run;
    ProgramRunner runner;
    runner.run(
        {program, arguments}, [&](const ProgramRunner::Outcome& outcome) { run.outcome = outcome; },
        [&](qint64 pid) { run.started << pid; });
    // A timeout is not reported here. It leaves run.outcome empty, which the callers' first check
    // turns into a failure.
    [[maybe_unused]] const bool ended =
        QTest::qWaitFor([&] { return run.outcome.has_value(); }, 10000);
    return run;
}

}  // namespace

class ProgramRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void echoesTheLaunchAndForwardsItsOutput() {
        CapturedStdout output;
        const Run run = runToEnd("printf", {"from the program\\n"});
        QVERIFY(run.outcome && run.outcome->succeeded);
        QCOMPARE(run.started.size(), 1);
        QVERIFY(run.started[0] > 0);
        // The echo shows the argument as passed, with a backslash and an n; the printf program
        // then turns the same two characters into a line break.
        QCOMPARE(output.text(),
                 std::string("$ printf \"from the program\\n\"\nfrom the program\n"));
    }

    // Quotes, line breaks, a dollar and a backslash are the argument's own: no shell and no
    // splitting stands between.
    void eachArgumentArrivesAsItIs() {
        CapturedStdout output;
        QTemporaryDir folder;
        const QString written = folder.filePath("argument");
        const QString argument = QStringLiteral("ctrl + \"a\n' $HOME \\");
        // After -c and the script, sh takes the next word as $0. The second "sh" fills that place,
        // so the argument becomes $1 and the file's path $2.
        const Run run =
            runToEnd("sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", argument, written});
        QVERIFY(run.outcome && run.outcome->succeeded);
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), argument);
    }

    // The error output comes to whoever asked in whole lines, however the program wrote them,
    // and the standard output does not.
    void theErrorOutputComesLineByLine() {
        CapturedStdout output;
        QStringList lines;
        std::optional<ProgramRunner::Outcome> outcome;
        ProgramRunner runner;
        runner.onErrorLine([&](const QString& line) { lines << line; });
        // The "th" is held back until "ree\n" follows 0.2 s later, giving "three". The carriage
        // return after "two" is dropped, the empty line is reported as an empty string, and
        // "four", which no line break ends, is not reported.
        runner.run({"sh",
                    {"-c",
                     "printf 'one\\n' >&2; printf 'two\\r\\nth' >&2; printf out; "
                     "sleep 0.2; printf 'ree\\n\\nfour' >&2"}},
                   [&](const ProgramRunner::Outcome& ended) { outcome = ended; });
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(outcome->succeeded);
        QCOMPARE(lines, (QStringList{"one", "two", "three", ""}));
        // The echoed command stands in front, so only the end of the captured text is compared.
        QVERIFY(output.text().ends_with("\nout"));
    }

    void aNonZeroExitFailsNamingCommandCodeAndFolder() {
        CapturedStdout output;
        const Run run = runToEnd("sh", {"-c", "exit 3"});
        QVERIFY(run.outcome && !run.outcome->succeeded);
        QCOMPARE(run.outcome->exitCode, 3);
        QVERIFY(!run.outcome->endedFromOutside);
        QVERIFY2(run.outcome->failure.contains("sh -c \"exit 3\""),
                 qPrintable(run.outcome->failure));
        QVERIFY(run.outcome->failure.contains("code 3"));
        QVERIFY(run.outcome->failure.contains(QDir::currentPath()));
    }

    void aProgramEndedFromOutsideFailsAndSaysSo() {
        CapturedStdout output;
        // In sh, $$ is the shell's own process number, so the program dies by a signal rather than
        // through an exit code.
        const Run run = runToEnd("sh", {"-c", "kill -KILL $$"});
        QVERIFY(run.outcome && !run.outcome->succeeded);
        QVERIFY(run.outcome->endedFromOutside);
    }

    void aProgramThatCannotStartFails() {
        CapturedStdout output;
        const Run run = runToEnd("no-such-program-anywhere", {"a b"});
        QVERIFY(run.outcome && !run.outcome->succeeded);
        QVERIFY(run.outcome->programMissing);
        QVERIFY(run.started.isEmpty());
        QVERIFY(output.contains("$ no-such-program-anywhere \"a b\"\n"));
    }

    void theOutcomeComesFromTheEventLoop() {
        bool done = false;
        ProgramRunner runner;
        runner.run({"true", {}}, [&](const ProgramRunner::Outcome&) { done = true; });
        // The callback must not run inside run() itself: callers can finish their own work after
        // the call before any outcome reaches them.
        QVERIFY(!done);
        QTRY_VERIFY(done);
    }

    void theEchoQuotesArgumentsWithBlanksAndDropsExe() {
        QCOMPARE((ListenerLaunch{"quorvel.exe", {"ctrl + alt + a"}}.echoLine()),
                 QStringLiteral("$ quorvel \"ctrl + alt + a\""));
        QCOMPARE((ListenerLaunch{"quorvel", {"ctrl+a"}}.echoLine()),
                 QStringLiteral("$ quorvel ctrl+a"));
        QCOMPARE(ListenerLaunch::forHotkey("ctrl + a").arguments, QStringList{"ctrl + a"});
    }

    // The GUI may close while the listener it started runs: the listener goes on.
    void aProgramOutlivesItsRunner() {
        qint64 pid = 0;
        auto runner = std::make_unique<ProgramRunner>();
        runner->run(
            {"sleep", {"30"}}, [](const ProgramRunner::Outcome&) {},
            [&](qint64 started) { pid = started; });
        QTRY_VERIFY(pid > 0);
        runner.reset();
        QTest::qWait(100);
        // Signal 0 delivers nothing and only asks whether the process can be signalled. If this
        // check fails, the 30 seconds given to sleep limit how long it lingers.
        QCOMPARE(::kill(static_cast<pid_t>(pid), 0), 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
};

QTEST_GUILESS_MAIN(ProgramRunnerTest)
#include "ProgramRunnerTest.moc"
