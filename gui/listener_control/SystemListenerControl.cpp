#include "listener_control/SystemListenerControl.h"

#include <QCoreApplication>
#include <iostream>

#include "DesktopSession.h"
#include "HotkeyText.h"
#include "ListenerExitCode.h"
#include "ListenerRemarks.h"
#include "common/StateFileTasks.h"
#include "listener_control/ListenerEndWatch.h"
#include "listener_control/ListenerFailureNotice.h"
#include "listener_control/ListenerLaunch.h"
#include "listener_control/ListenerProbe.h"
#include "listener_control/TaskCommands.h"

namespace zelvar::gui {

namespace {

void print(const QString& line) {
    std::cout << line.toStdString() << std::endl;
}

}  // namespace

SystemListenerControl::SystemListenerControl(QObject* parent) : ListenerControl(parent) {}

SystemListenerControl::~SystemListenerControl() = default;

void SystemListenerControl::findRunning() {
    findListener(this, [this](std::shared_ptr<ListenerProcess> listener) {
        // A press before the answer: the answer replaces its look.
        if (listener) {
            follow(std::move(listener));
            setRunning(true);
        } else {
            shownPid_ = 0;
            watch_.reset();
            setRunning(false);
        }
    });
}

// The look stands for this listener from now on.
void SystemListenerControl::follow(std::shared_ptr<ListenerProcess> listener) {
    shownPid_ = listener->pid();
    watch_ = std::make_unique<ListenerEndWatch>(std::move(*listener), this);
    connect(watch_.get(), &ListenerEndWatch::ended, this, [this, pid = shownPid_] {
        if (pid != shownPid_ || stoppedByUs_.count(pid) != 0) {
            return;
        }
        lookForNewer(pid, kEndedNotice);
    });
}

// The listener the look stood for has ended: a newer one of this folder (the PID file names it)
// is followed in its place; otherwise the look goes back to play, and the user hears why.
void SystemListenerControl::lookForNewer(std::int64_t ended, const QString& noticeIfNone) {
    findListener(this, [this, ended, noticeIfNone](std::shared_ptr<ListenerProcess> listener) {
        if (shownPid_ != ended) {
            return;  // a press has changed the look meanwhile
        }
        if (listener && listener->pid() != ended) {
            follow(std::move(listener));
            return;
        }
        shownPid_ = 0;
        watch_.reset();
        setRunning(false);
        emit notice(noticeIfNone);
    });
}

void SystemListenerControl::start() {
    shownPid_ = 0;
    watch_.reset();
    StateFileTasks::readHotkeyFile(
        this, StateFileTasks::HotkeyPrinting::PrintIt,
        [this](const StateFileTasks::HotkeyFileRead& read) {
            // The file is left as it stands.
            const QString hotkey = QString::fromStdString(
                std::string(state::withoutFinalLineBreak(read.text.toStdString())));
            if (hotkey.isEmpty()) {
                setRunning(false);
                emit notice(read.tooLong ? StateFileTasks::kHotkeyFileTooLongNotice
                                         : kNoHotkeyNotice);
                return;
            }
            // No argument can carry a NUL (the listener would get the text cut short there), and a
            // line break is no part of any hotkey.
            const bool hasNul = hotkey.contains(QChar(u'\0'));
            if (hasNul || hotkey.contains(u'\n') || hotkey.contains(u'\r')) {
                setRunning(false);
                print(kRunFailedNotice);
                emit notice(hasNul ? kNulInHotkeyNotice : kLineBreakInHotkeyNotice);
                return;
            }
            launch(hotkey);
        });
}

void SystemListenerControl::launch(const QString& hotkey) {
    // Through XWayland the listener reaches X11 windows only: the user hears it here, where the
    // listener is started, not only on its error output.
    emit notice(state::reachesOnlyX11Windows()
                    ? kStartedNotice + u' ' + QString::fromStdString(state::kWaylandLimit)
                    : kStartedNotice);
    auto* runner = new ProgramRunner(this);
    // What the system keeps from the listener (an elevated window, GNOME's missing extension), it
    // says as it happens: the user hears it here too.
    auto remarked = std::make_shared<bool>(false);
    runner->onErrorLine([this, remarked](const QString& line) {
        if (const auto remark = state::remarkInListenerLine(line.toStdString())) {
            *remarked = true;
            emit notice(QString::fromStdString(*remark));
        }
    });
    auto pid = std::make_shared<std::int64_t>(0);
    runner->run(
        ListenerLaunch::forHotkey(hotkey),
        [this, runner, pid, hotkey, remarked](const ProgramRunner::Outcome& outcome) {
            runner->deleteLater();
            launchedEnded(*pid, hotkey, outcome, *remarked);
        },
        [this, pid](qint64 started) {
            *pid = started;
            // Unless a press has come between the start and now.
            if (isRunning() && shownPid_ == 0 && !watch_) {
                shownPid_ = started;
            }
        });
}

void SystemListenerControl::launchedEnded(std::int64_t pid, const QString& hotkey,
                                          const ProgramRunner::Outcome& outcome, bool explained) {
    if (!outcome.succeeded) {
        print(kRunFailedNotice);
    }
    if (pid != 0 && stoppedByUs_.count(pid) != 0) {
        return;  // our own stop ended it, as the user asked
    }
    // A listener that never ran, or the one the look stands for: otherwise the look has moved on.
    const bool shown = pid == 0 ? isRunning() && shownPid_ == 0 && !watch_ : pid == shownPid_;
    if (!outcome.succeeded) {
        print(outcome.failure);
    }
    if (!shown) {
        return;
    }
    if (outcome.succeeded) {
        // It gave way to a newer listener: this folder's is followed, another's is said.
        lookForNewer(pid, kTakenOverNotice);
        return;
    }
    shownPid_ = 0;
    setRunning(false);
    // It could not reach the desktop, and its own words said why (GNOME's extension): the code's
    // general reason would only blur them.
    if (explained && outcome.exitCode == state::kDisplayUnavailable) {
        return;
    }
    emit notice(outcome.programMissing
                    ? listenerMissingNotice(TaskCommands::listenerProgram(),
                                            QCoreApplication::applicationDirPath())
                : outcome.endedFromOutside ? kEndedFromOutsideNotice
                                           : listenerFailureNotice(outcome.exitCode, hotkey));
}

void SystemListenerControl::stop() {
    shownPid_ = 0;
    watch_.reset();
    StateFileTasks::loadPID(this, [this](std::optional<std::int64_t> number) {
        const std::optional<std::int64_t> pid = processNumber(number);
        if (!pid) {
            print(QStringLiteral("No PID found to kill."));
            return;
        }
        // The PID file may be stale and its number taken by another program, or name another
        // folder's listener: only this folder's is ended, and the process checked is the one
        // ended.
        QString error;
        std::optional<ListenerProcess> listener = holdListener(*pid, error);
        if (!listener) {
            print(error.isEmpty()
                      ? QStringLiteral("No hotkey listener runs as process %1; nothing to stop.")
                            .arg(*pid)
                      : QStringLiteral("Error killing hotkey listener: ") + error);
            return;
        }
        endListener(std::make_shared<ListenerProcess>(std::move(*listener)));
    });
}

// Asked first, so that it lets go of the keys it holds; ended at once if it has not gone within
// kPoliteEndMs.
void SystemListenerControl::endListener(std::shared_ptr<ListenerProcess> listener) {
    const std::int64_t pid = listener->pid();
    stoppedByUs_.insert(pid);
    print(QStringLiteral("$ ") + TaskCommands::killCommand(pid));
    QString failure;
    if (!listener->askToEnd(failure)) {
        print(QStringLiteral("Error killing hotkey listener: ") + failure);
        return;
    }
    emit notice(kStoppedNotice);
    auto* watch = new ListenerEndWatch(std::move(*listener), this);
    auto* patience = new QTimer(watch);
    patience->setSingleShot(true);
    connect(watch, &ListenerEndWatch::ended, watch, &QObject::deleteLater);
    connect(patience, &QTimer::timeout, watch, [watch, pid] {
        print(QStringLiteral("$ ") + TaskCommands::forcedKillCommand(pid));
        QString failure;
        if (!watch->process().end(failure)) {
            print(QStringLiteral("Error killing hotkey listener: ") + failure);
        }
        watch->deleteLater();
    });
    patience->start(kPoliteEndMs);
}

}  // namespace zelvar::gui
