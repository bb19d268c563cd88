#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QProcess;

namespace zelvar::gui {

// Runs one program with an argument list, its input closed, and hands over what it wrote on
// its standard output, decoded in the system's code page, once it has ended. The exit code does
// not matter; a program that cannot be started gives no output and the reason.
class ProcessOutputRunner : public QObject {
    Q_OBJECT
public:
    struct Result {
        std::optional<QString> output;
        QString error;
    };

    explicit ProcessOutputRunner(QObject* parent = nullptr) : QObject(parent) {}

    void run(const QString& program, const QStringList& arguments,
             std::function<void(Result)> done);

private:
    void finish(QProcess* process, Result result);

    std::function<void(Result)> done_;
};

}  // namespace zelvar::gui
