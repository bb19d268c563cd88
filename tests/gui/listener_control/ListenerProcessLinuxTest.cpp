// The hold on a listener process: which processes count as this folder's listener, and that the
// process checked is the process ended, even when its number passes to another.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fstream>

#include "listener_control/ListenerProcess.h"

using zelvar::gui::ListenerProcess;

namespace {

// A stand-in for a listener: a copy of sleep under the listener's name.
QString copyOfSleep(const QString& folder) {
    const QString path = folder + QStringLiteral("/quorvel");
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral("/bin/sleep"), path)) {
        return {};
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// Returns once the child runs `program`, not the copy of the test that fork made: the pipe's
// end that the child holds closes with its exec.
pid_t startIn(const QString& program, const QString& directory) {
    const QByteArray file = program.toLocal8Bit();
    const QByteArray where = directory.toLocal8Bit();
    int execed[2];
    if (pipe2(execed, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(where.constData()) == 0) {
            execl(file.constData(), "quorvel", "30", static_cast<char*>(nullptr));
        }
        const char failed = 1;
        [[maybe_unused]] const ssize_t said = write(execed[1], &failed, 1);
        _exit(127);
    }
    close(execed[1]);
    char failed = 0;
    ssize_t read = 0;
    do {
        read = ::read(execed[0], &failed, 1);
    } while (read < 0 && errno == EINTR);
    close(execed[0]);
    return pid;
}

void endAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool stillRunning(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

// A child given exactly this number: the kernel hands out the number after the last one given,
// which root may set. Other programs starting at that moment may take it first, so a few tries.
pid_t startWithNumber(pid_t wanted, const QString& program, const QString& directory) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        {
            std::ofstream last("/proc/sys/kernel/ns_last_pid");
            last << wanted - 1;
            if (!last) {
                return -1;
            }
        }
        const pid_t pid = startIn(program, directory);
        if (pid == wanted) {
            return pid;
        }
        endAndReap(pid);
    }
    return -1;
}

}  // namespace

class ListenerProcessLinuxTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(here_.isValid() && elsewhere_.isValid());
        program_ = copyOfSleep(here_.path());
        otherProgram_ = copyOfSleep(elsewhere_.path());
        QVERIFY(!program_.isEmpty() && !otherProgram_.isEmpty());
    }

    void onlyThisFoldersListenerIsTheListener_data() {
        QTest::addColumn<QString>("runs");
        QTest::addColumn<QString>("in");
        QTest::addColumn<bool>("listener");
        QTest::newRow("this folder's listener") << "program"
                                                << "here" << true;
        QTest::newRow("a namesake in another folder") << "other"
                                                      << "elsewhere" << false;
        QTest::newRow("the listener, working in another folder") << "program"
                                                                 << "elsewhere" << false;
        QTest::newRow("a namesake working here") << "other"
                                                 << "here" << false;
        QTest::newRow("another program working here") << "sleep"
                                                      << "here" << false;
    }

    void onlyThisFoldersListenerIsTheListener() {
        QFETCH(QString, runs);
        QFETCH(QString, in);
        QFETCH(bool, listener);
        const QString program = runs == "program" ? program_
                                : runs == "other" ? otherProgram_
                                                  : QStringLiteral("/bin/sleep");
        const pid_t pid = startIn(program, in == "here" ? here_.path() : elsewhere_.path());
        QString error;
        std::optional<ListenerProcess> process = ListenerProcess::open(pid, error);
        QVERIFY2(process.has_value(), qPrintable(error));
        QCOMPARE(process->isListener(program_, here_.path(), error), listener);
        QVERIFY(error.isEmpty());
        endAndReap(pid);
    }

    // A rebuild or an update replaces the program file while the listener runs: it is still the
    // folder's listener, and the stop still ends it.
    void aListenerWhoseFileWasReplacedIsStillTheListener() {
        const pid_t pid = startIn(program_, here_.path());
        QVERIFY(!copyOfSleep(here_.path()).isEmpty());
        QString error;
        std::optional<ListenerProcess> process = ListenerProcess::open(pid, error);
        QVERIFY(process.has_value());
        QVERIFY(process->isListener(program_, here_.path(), error));
        QVERIFY(process->end(error));
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    void noProcessWithTheNumberIsNoListenerAndNoError() {
        const pid_t pid = startIn(program_, here_.path());
        endAndReap(pid);
        QString error;
        QVERIFY(!ListenerProcess::open(pid, error).has_value());
        QVERIFY(error.isEmpty());
    }

    // The listener checked ends and its number goes to another program before the stop acts:
    // the hold names the ended listener, not the number, and the other program is left alone.
    void aNumberThatPassesToAnotherProgramIsNotEnded() {
        if (geteuid() != 0) {
            QSKIP("choosing the next process number needs root");
        }
        const pid_t listener = startIn(program_, here_.path());
        QString error;
        std::optional<ListenerProcess> process = ListenerProcess::open(listener, error);
        QVERIFY(process.has_value());
        QVERIFY(process->isListener(program_, here_.path(), error));

        endAndReap(listener);
        const pid_t stranger = startWithNumber(listener, program_, here_.path());
        if (stranger < 0) {
            QSKIP("could not give the number to another process");
        }
        // The stranger runs the very program in the very folder: only the hold tells them apart.
        QVERIFY(!process->isListener(program_, here_.path(), error));
        QVERIFY(!process->end(error));
        QVERIFY2(error.contains(QString::number(listener)), qPrintable(error));
        QTest::qWait(50);
        QVERIFY(stillRunning(stranger));
        endAndReap(stranger);
    }

private:
    QTemporaryDir here_;
    QTemporaryDir elsewhere_;
    QString program_;
    QString otherProgram_;
};

QTEST_GUILESS_MAIN(ListenerProcessLinuxTest)
#include "ListenerProcessLinuxTest.moc"
