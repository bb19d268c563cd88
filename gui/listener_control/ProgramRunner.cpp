/*
 * Runs a single child process from the event loop and turns its end into one Outcome. run() stores
 * the launch and the callbacks; a zero-delay timer then looks the program up, connects the
 * process's signals and starts it. A failed start, a crash and a normal exit all lead to finish(),
 * which gives the Outcome to the done callback. Meanwhile error output collects in
 * partialErrorLine_, and whole lines cut from it go to errorLine_.
 */
#include "listener_control/ProgramRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <iostream>
#include <vector>

#include "listener_control/ProgramLookup.h"
#include "listener_control/TaskCommands.h"

namespace zelvar::gui {

namespace {

// Deleting a QProcess ends its program. One that must outlive its runner is kept here, for the
// rest of the program's life, and never deleted.
std::vector<QProcess*>& processesLeftRunning() {
    static auto* processes = new std::vector<QProcess*>;
    return *processes;
}

}  // namespace

ProgramRunner::ProgramRunner(QObject* parent, QString ownFolder)
    : QObject(parent),
      ownFolder_(ownFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                     : std::move(ownFolder)) {}

ProgramRunner::~ProgramRunner() {
    // A program still running outlives the runner: the listener goes on when the GUI closes, and
    // what it says meanwhile still reaches our error output.
    if (process_ && process_->state() != QProcess::NotRunning) {
        // The handlers cut off here use members that are about to go. Clearing the parent matters
        // as much: ~QObject deletes its children, and that would end the program.
        process_->disconnect(this);
        process_->setParent(nullptr);
        std::cerr << partialErrorLine_.toStdString() << std::flush;
        QProcess* left = process_;
        // The process is its own context object, so this connection lasts as long as the process
        // and needs nothing of the runner.
        connect(left, &QProcess::readyReadStandardError, left,
                [left] { std::cerr << left->readAllStandardError().toStdString() << std::flush; });
        processesLeftRunning().push_back(left);
    }
}

void ProgramRunner::onErrorLine(std::function<void(const QString&)> line) {
    errorLine_ = std::move(line);
}

void ProgramRunner::passOnErrorOutput() {
    const QByteArray output = process_->readAllStandardError();
    std::cerr << output.toStdString() << std::flush;
    partialErrorLine_ += output;
    qsizetype end = 0;
    // One read may hold several lines or stop inside one: "ab\ncd" hands over "ab" and keeps "cd"
    // until its line break arrives. Decoding whole lines only also keeps a UTF-8 character split
    // between two reads intact.
    while ((end = partialErrorLine_.indexOf('\n')) >= 0) {
        QByteArray line = partialErrorLine_.left(end);
        partialErrorLine_.remove(0, end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (errorLine_) {
            errorLine_(QString::fromUtf8(line));
        }
    }
}

void ProgramRunner::run(const ListenerLaunch& launch, std::function<void(Outcome)> done,
                        std::function<void(qint64)> started) {
    // Copied, since the caller's object may be gone when the timer fires. If the runner is
    // destroyed before that, nothing starts and done is not called.
    launch_ = launch;
    done_ = std::move(done);
    started_ = std::move(started);
    // Always from the event loop, even for a program that cannot start.
    QTimer::singleShot(0, this, [this] {
        const QString& name = launch_.program;
        const QString program =
            findProgram(name, pathEntries(), TaskCommands::programExtensions(), ownFolder_);
        std::cout << launch_.echoLine().toStdString() << std::endl;

        process_ = new QProcess(this);
        process_->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        connect(process_, &QProcess::readyReadStandardError, this,
                &ProgramRunner::passOnErrorOutput);
        process_->setProgram(program);
        process_->setArguments(launch_.arguments);
        connect(process_, &QProcess::started, this, [this] {
            // A program that reads its standard input gets end of file instead of waiting for
            // input that never comes.
            process_->closeWriteChannel();
            if (started_) {
                started_(process_->processId());
            }
        });
        // The lookup gives the bare name back when it found the program nowhere.
        const bool found = program != name || name.contains(u'/') || name.contains(u'\\');
        connect(process_, &QProcess::errorOccurred, this,
                [this, name, found](QProcess::ProcessError error) {
                    // A crash is also signalled through finished(), which reports it; a failed
                    // start is not, so it is reported here.
                    if (error != QProcess::FailedToStart) {
                        return;
                    }
                    Outcome failed;
                    // A bare "tool" that the lookup returns unchanged counts as missing;
                    // "bin/tool" holds a separator, so it gets the system's error text instead.
                    failed.programMissing = !found;
                    failed.failure = found ? QStringLiteral("could not start %1: %2")
                                                 .arg(name, process_->errorString())
                                           : QStringLiteral(
                                                 "could not start %1: it is neither in %2 nor "
                                                 "on PATH")
                                                 .arg(name, QDir::toNativeSeparators(ownFolder_));
                    finish(std::move(failed));
                });
        connect(process_, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) {
                    const QString command = launch_.echoLine().mid(2);
                    const QString directory = QDir::currentPath();
                    Outcome outcome;
                    outcome.exitCode = exitCode;
                    if (status == QProcess::CrashExit) {
                        // The exit code Qt passes along means nothing after a crash.
                        outcome.exitCode = -1;
                        outcome.endedFromOutside = true;
                        outcome.failure = QStringLiteral(
                                              "command \"%1\" was ended from outside "
                                              "(working directory: %2)")
                                              .arg(command, directory);
                    } else if (exitCode != 0) {
                        outcome.failure = QStringLiteral(
                                              "command \"%1\" exited with code %2 "
                                              "(working directory: %3)")
                                              .arg(command)
                                              .arg(exitCode)
                                              .arg(directory);
                    } else {
                        outcome.succeeded = true;
                    }
                    finish(std::move(outcome));
                });
        process_->start();
    });
}

void ProgramRunner::finish(Outcome outcome) {
    if (process_) {
        // Reads what came in since the last signal, so that its whole lines reach errorLine_
        // before done is called.
        passOnErrorOutput();
        std::cerr << partialErrorLine_.toStdString() << std::flush;
        partialErrorLine_.clear();
        process_->deleteLater();
    }
    // Emptying done_ before the call keeps a second finish() from reporting again, and no member
    // is touched after it.
    if (auto done = std::exchange(done_, {})) {
        done(std::move(outcome));
    }
}

}  // namespace zelvar::gui
