#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <functional>

namespace zelvar::gui {

// Runs a command text without a command interpreter: one command per line, one after the other,
// until one fails. Each is split into words by the quoting rules, its program looked up along
// PATH, echoed as "$ program arguments", and run with the program's output and errors going
// straight to ours. One runner serves one operation.
class ShellCommandRunner : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        bool succeeded = false;
        QString failure;              // what went wrong, for a diagnostic line
        int exitCode = -1;            // of the program that failed, when it exited by itself
        bool programMissing = false;  // its program was neither in the own folder nor on PATH
    };

    // `ownFolder`: where a program is found that PATH does not hold (the GUI's own folder).
    explicit ShellCommandRunner(QObject* parent = nullptr, QString ownFolder = QString());
    ~ShellCommandRunner() override;

    // `started` gets the process id of each program as it starts; `done` the outcome, from the
    // event loop, once the last program has ended or one has failed.
    void run(const QString& text, std::function<void(Outcome)> done,
             std::function<void(qint64)> started = {});

private:
    void runNext();
    void finish(Outcome outcome);

    QString ownFolder_;
    QStringList pending_;
    QString current_;
    QPointer<QProcess> process_;
    std::function<void(Outcome)> done_;
    std::function<void(qint64)> started_;
};

}  // namespace zelvar::gui
