#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <functional>

#include "listener_control/ListenerLaunch.h"

namespace zelvar::gui {

// Runs one program with its arguments, without a command interpreter: the program looked up as
// findProgram() does, the launch's echo line printed, the program's output going straight to
// ours, and its error output passed on to ours line by line, each line also given to whoever
// asked. One runner serves one run.
class ProgramRunner : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool succeeded = false;
        QString failure;                // what went wrong, for a diagnostic line
        int exitCode = -1;              // when it exited by itself
        bool endedFromOutside = false;  // a signal ended it (or, on Windows, another program)
        bool programMissing = false;    // its program was neither in the own folder nor on PATH
    };

    // `ownFolder`: where a program is found that PATH does not hold (the GUI's own folder).
    explicit ProgramRunner(QObject* parent = nullptr, QString ownFolder = QString());
    ~ProgramRunner() override;

    // `started` gets the process id once the program runs; `done` the outcome, from the event
    // loop, once it has ended or could not start.
    void run(const ListenerLaunch& launch, std::function<void(Outcome)> done,
             std::function<void(qint64)> started = {});
    // Each whole line of the program's error output, without its line break, from the event
    // loop, while the runner lives.
    void onErrorLine(std::function<void(const QString&)> line);

private:
    void finish(Outcome outcome);
    void passOnErrorOutput();

    QString ownFolder_;
    ListenerLaunch launch_;
    QPointer<QProcess> process_;
    std::function<void(Outcome)> done_;
    std::function<void(qint64)> started_;
    std::function<void(const QString&)> errorLine_;
    QByteArray partialErrorLine_;
};

}  // namespace zelvar::gui
