/*
 * Starts a QProcess for each run and passes its output, or the reason it did not start, to the
 * callback through finish. done_ holds a single callback, so one run must end before the next
 * begins.
 */
#include "listener_control/ProcessOutputRunner.h"

#include <QProcess>

namespace zelvar::gui {

void ProcessOutputRunner::run(const QString& program, const QStringList& arguments,
                              std::function<void(Result)> done) {
    done_ = std::move(done);
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::started, process, &QProcess::closeWriteChannel);
    // Other errors are left out here: after a crash finished still comes, but after a failed start
    // it does not.
    connect(process, &QProcess::errorOccurred, this,
            [this, process, program](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
                    finish(process,
                           Result{std::nullopt, QStringLiteral("could not start %1: %2")
                                                    .arg(program, process->errorString())});
                }
            });
    connect(process, &QProcess::finished, this, [this, process] {
        finish(process,
               Result{QString::fromLocal8Bit(process->readAllStandardOutput()), QString()});
    });
    process->start(program, arguments);
}

// Called from the process's own signals, hence deleteLater. done_ is emptied before the call, so
// the callback may start another run.
void ProcessOutputRunner::finish(QProcess* process, Result result) {
    process->deleteLater();
    if (auto done = std::exchange(done_, {})) {
        done(std::move(result));
    }
}

}  // namespace zelvar::gui
