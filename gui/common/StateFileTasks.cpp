/*
 * Moves the state-file operations off the user-interface thread. Each operation wraps its file
 * work in a lambda and gives it to run(), which queues it on a pool of one thread, prints its
 * diagnostics there and posts the result back through the application's event loop. The start-up
 * hotkey and its too-long flag take no part in this: they are plain statics without a lock, set
 * and read on the user-interface thread.
 */
#include "common/StateFileTasks.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <iostream>
#include <sstream>

#include "StateFileOperations.h"

namespace zelvar::gui::StateFileTasks {

namespace {

// One thread keeps the operations in call order, so that of two writes the later one wins.
QThreadPool& fileThread() {
    // Created on first use as a child of the application object, so the application must exist by
    // then and the pool goes with it. The expiry of -1 keeps the one thread alive between
    // operations.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool(QCoreApplication::instance());
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

// Prints what the operation had to say as whole lines, so that lines of the two threads of the
// program do not mix.
void printDiagnostics(const std::ostringstream& diagnostics) {
    const std::string text = diagnostics.str();
    if (!text.empty()) {
        std::cout << text << std::flush;
    }
}

template <typename Result, typename Work>
void run(QObject* receiver, std::function<void(Result)> done, Work work) {
    // The receiver is only tested for null here; without a receiver or a `done` the work still
    // runs and prints, and just the result is dropped.
    QPointer<QObject> target(receiver);
    const bool wantsResult = receiver != nullptr && done;
    fileThread().start([target, wantsResult, done = std::move(done), work = std::move(work)] {
        std::ostringstream diagnostics;
        Result result = work(diagnostics);
        printDiagnostics(diagnostics);
        QCoreApplication* application = QCoreApplication::instance();
        if (!wantsResult || application == nullptr) {
            return;
        }
        // Posted to the application, not to the receiver, which the user-interface thread may
        // destroy at this very moment. `target` is therefore looked at only inside the posted
        // call, on that thread.
        QMetaObject::invokeMethod(
            application,
            [target, done, result = std::move(result)] {
                if (target) {
                    done(result);
                }
            },
            Qt::QueuedConnection);
    });
}

QString fromUtf8(const std::string& text) {
    // The length is passed along, so a zero byte inside the text does not cut it short.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString& storedStartupHotkey() {
    static QString text;
    return text;
}

bool& storedStartupTooLong() {
    static bool tooLong = false;
    return tooLong;
}

}  // namespace

void loadCurrentHotkey(QObject* receiver, std::function<void(QString)> done) {
    run<QString>(receiver, std::move(done), [](std::ostream& diagnostics) {
        return fromUtf8(state::loadCurrentHotkey(diagnostics));
    });
}

void readHotkeyFile(QObject* receiver, HotkeyPrinting printing,
                    std::function<void(HotkeyFileRead)> done) {
    run<HotkeyFileRead>(receiver, std::move(done), [printing](std::ostream& diagnostics) {
        const state::FileReadResult read = state::readCurrentHotkey(diagnostics);
        // Tests whether there is content, not whether it is empty: an empty file prints a line
        // break, a failed read prints no text.
        if (read.content && printing == HotkeyPrinting::PrintIt) {
            diagnostics << *read.content << '\n';
        }
        return HotkeyFileRead{fromUtf8(read.content.value_or(std::string())), read.tooLong};
    });
}

void readPidNumber(QObject* receiver, std::function<void(PidNumberRead)> done) {
    run<PidNumberRead>(receiver, std::move(done), [](std::ostream&) {
        const state::PidFileNumber read = state::readPidNumber();
        return PidNumberRead{read.number, fromUtf8(read.error)};
    });
}

void saveHotkey(const QString& text, QObject* receiver, std::function<void(HotkeySave)> done) {
    run<HotkeySave>(
        receiver, std::move(done), [utf8 = text.toStdString()](std::ostream& diagnostics) {
            // On failure the file is read again within the same task, so no other queued write can
            // come between; HotkeyRecorderField then shows `fileHolds` as its hotkey.
            const std::optional<std::string> error = state::writeHotkey(utf8, diagnostics);
            if (!error) {
                return HotkeySave{};
            }
            std::ostringstream readDiagnostics;  // the failed write says it all
            return HotkeySave{fromUtf8(*error),
                              fromUtf8(state::loadCurrentHotkey(readDiagnostics))};
        });
}

void loadPID(QObject* receiver, std::function<void(std::optional<std::int64_t>)> done) {
    run<std::optional<std::int64_t>>(receiver, std::move(done), [](std::ostream& diagnostics) {
        return state::loadPID(diagnostics);
    });
}

void isNewUser(QObject* receiver, std::function<void(bool)> done) {
    run<bool>(receiver, std::move(done), [](std::ostream&) { return state::isNewUser(); });
}

void setNewUser(QObject* receiver, std::function<void(QString)> done) {
    run<QString>(receiver, std::move(done), [](std::ostream& diagnostics) {
        // No value means success and becomes the empty text.
        return fromUtf8(state::setNewUser(diagnostics).value_or(std::string()));
    });
}

void waitForPendingWork() {
    // Waits for the file work only. Results still posted to the event loop are not delivered by
    // this call, so after exec() has ended a save is on its way to the file but its `done` is not
    // run here.
    fileThread().waitForDone();
}

const QString& startupHotkey() {
    // A reference to the static itself: empty until start-up sets it, and a later set shows
    // through it.
    return storedStartupHotkey();
}

void setStartupHotkey(const QString& text) {
    storedStartupHotkey() = text;
}

bool startupHotkeyFileTooLong() {
    return storedStartupTooLong();
}

void setStartupHotkeyFileTooLong(bool tooLong) {
    storedStartupTooLong() = tooLong;
}

}  // namespace zelvar::gui::StateFileTasks
