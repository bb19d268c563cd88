/*
 * Works through a list of commands, one process at a time, driven by process signals instead of a
 * loop. run() fills pending_ and queues runNext(), which takes the first command, starts it and
 * returns. An exit with code 0 calls runNext() again; a failure, or an empty list, goes to
 * finish(), which reports once through done_. Commands after a failed one are not started, while
 * those before it have already taken effect.
 */
#include "listener_control/ShellCommandRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <iostream>
#include <vector>

#include "listener_control/CommandWords.h"
#include "listener_control/ProgramLookup.h"
#include "listener_control/TaskCommands.h"

namespace zelvar::gui {

namespace {

// The echo shows the program without its ".exe" and quotes arguments that hold blanks.
QString echoLine(const QString& program, const QStringList& arguments) {
    // For "tool.EXE" with the arguments "a b" and "c" this gives: $ tool "a b" c. Quotes inside an
    // argument are not escaped, so the line is for reading, not for parsing back.
    QString line = QStringLiteral("$ ");
    line += program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) ? program.chopped(4)
                                                                          : program;
    for (const QString& argument : arguments) {
        line += u' ';
        line += argument.contains(u' ') ? u'"' + argument + u'"' : argument;
    }
    return line;
}

// Deleting a QProcess ends its program. One that must outlive its runner is kept here, for the
// rest of the program's life, and never deleted.
std::vector<QProcess*>& processesLeftRunning() {
    static auto* processes = new std::vector<QProcess*>;
    return *processes;
}

}  // namespace

ShellCommandRunner::ShellCommandRunner(QObject* parent, QString ownFolder)
    : QObject(parent),
      ownFolder_(ownFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                     : std::move(ownFolder)) {}

ShellCommandRunner::~ShellCommandRunner() {
    // A program still running outlives the runner: the listener goes on when the GUI closes.
    if (process_ && process_->state() != QProcess::NotRunning) {
        // After this the end of the current program no longer leads to runNext(): commands still
        // in pending_ are not started, and done_ is not called.
        process_->disconnect(this);
        // As a child, the process would be deleted by ~QObject, and its program ended with it.
        process_->setParent(nullptr);
        processesLeftRunning().push_back(process_);
    }
}

void ShellCommandRunner::run(const QString& text, std::function<void(Outcome)> done,
                             std::function<void(qint64)> started) {
    pending_ = splitCommands(text);
    done_ = std::move(done);
    started_ = std::move(started);
    // Always from the event loop, even for a text with nothing to run.
    QTimer::singleShot(0, this, &ShellCommandRunner::runNext);
}

void ShellCommandRunner::runNext() {
    if (pending_.isEmpty()) {
        // Reached for a text without commands as well as after the last one. exitCode keeps its
        // default of -1, even though the last program exited with 0.
        finish(Outcome{true, QString()});
        return;
    }
    // Kept in a member because the finished() handler quotes it long after this call has returned.
    current_ = pending_.takeFirst();
    const std::optional<QStringList> words = splitCommandWords(current_);
    if (!words) {
        finish(Outcome{false, QStringLiteral("unmatched quote in command: ") + current_});
        return;
    }
    // A command without words is skipped with no echo and does not count as a failure.
    if (words->isEmpty()) {
        runNext();
        return;
    }
    const QString name = words->first();
    const QStringList arguments = words->mid(1);
    const QString program =
        findProgram(name, pathEntries(), TaskCommands::programExtensions(), ownFolder_);
    std::cout << echoLine(name, arguments).toStdString() << std::endl;

    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->setProgram(program);
    process_->setArguments(arguments);
    connect(process_, &QProcess::started, this, [this] {
        // Gives a program that reads standard input an end of file, so it cannot hold up the
        // commands after it.
        process_->closeWriteChannel();
        if (started_) {
            started_(process_->processId());
        }
    });
    // The lookup gives the bare name back when it found the program nowhere.
    const bool found = program != name || name.contains(u'/') || name.contains(u'\\');
    connect(process_, &QProcess::errorOccurred, this,
            [this, name, found](QProcess::ProcessError error) {
                // finished() does not follow a failed start, so this is the only place that
                // reports one; a crash is left to finished().
                if (error != QProcess::FailedToStart) {
                    return;
                }
                if (!found) {
                    Outcome missing{false,
                                    QStringLiteral("could not start %1: it is neither in %2 nor "
                                                   "on PATH")
                                        .arg(name, QDir::toNativeSeparators(ownFolder_))};
                    missing.programMissing = true;
                    finish(std::move(missing));
                    return;
                }
                finish(Outcome{
                    false,
                    QStringLiteral("could not start %1: %2").arg(name, process_->errorString())});
            });
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        const QString directory = QDir::currentPath();
        // exitCode stays at -1 here, which tells this case from a program that exited with, say,
        // 3.
        if (status == QProcess::CrashExit) {
            finish(Outcome{false, QStringLiteral("command \"%1\" was ended from outside "
                                                 "(working directory: %2)")
                                      .arg(current_, directory)});
        } else if (exitCode != 0) {
            finish(Outcome{false,
                           QStringLiteral("command \"%1\" exited with code %2 "
                                          "(working directory: %3)")
                               .arg(current_)
                               .arg(exitCode)
                               .arg(directory),
                           exitCode});
        } else {
            // Must come before runNext(), which points process_ at the next process. Deletion is
            // deferred because this handler runs inside the process's own signal. After the last
            // command finish() asks for it a second time, which Qt allows.
            process_->deleteLater();
            runNext();
        }
    });
    // Comes after all the connections, since a failed start can be signalled from within start()
    // itself.
    process_->start();
}

void ShellCommandRunner::finish(Outcome outcome) {
    // Null when no command got as far as creating a process, as with an empty text or an unmatched
    // quote in the first command.
    if (process_) {
        process_->deleteLater();
    }
    pending_.clear();
    if (auto done = std::exchange(done_, {})) {
        done(std::move(outcome));
    }
}

}  // namespace zelvar::gui
