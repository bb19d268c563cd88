/*
 * Keeps a checkable button in step with the login entry that the system holds. A click or a newly
 * stored hotkey leads to LoginStart::write or LoginStart::remove; readEntry then asks the system
 * again and showState puts the answer on the button, so a change that failed is not shown as done.
 * The two share reason_: readEntry clears and fills it before showState adds it to the tooltip.
 */
#include "listener_control/LoginStartChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "HotkeyRules.h"
#include "common/AfterFirstPaint.h"
#include "common/NoticeHost.h"
#include "common/StateFileTasks.h"
#include "common/Theme.h"
#include "common/TitleBarIcons.h"
#include "listener_control/LoginStartEntry.h"
#include "listener_control/ProgramLookup.h"

namespace zelvar::gui {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The listener with this hotkey, started in this folder, where it finds its state files.
LoginStartEntry entryFor(const QString& program, const QString& hotkey) {
    // The hotkey is the one argument; isThisFoldersListener expects exactly one.
    return {QFileInfo(program).absoluteFilePath(), {hotkey}, QDir::currentPath()};
}

// Compared as files, so that another spelling of the same path (a link, a letter's case on
// Windows) still counts.
bool isThisFoldersListener(const LoginStartEntry& entry) {
    // A bare name comes back when no program file was found, and isAbsolute() turns it away. The
    // check for one argument is what lets readEntry take arguments.front().
    const QFileInfo program(listenerProgramPath());
    return entry.arguments.size() == 1 && program.isAbsolute() &&
           QFileInfo(entry.program) == program &&
           QFileInfo(entry.workingDirectory) == QFileInfo(QDir::currentPath());
}

std::optional<QString> refusalOf(const QString& hotkey) {
    if (const std::optional<std::string> refusal = state::hotkeyRefusal(hotkey.toStdString())) {
        return QString::fromStdString(*refusal);
    }
    return std::nullopt;
}

}  // namespace

LoginStartChoice::LoginStartChoice(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("loginStartButton"));
    setCheckable(true);
    setIcon(loginStartIcon(theme::kText, theme::kStart));
    setAccessibleName(kName);
    // The system's shell is slow to load on Windows: the first frame does not wait for it.
    afterFirstPaint(this, [this] { readEntry(Reading::SayWhyOff); });
}

// The base class is not called, so a click does not flip the check mark by itself: that happens in
// showState, once the entry has been read back.
void LoginStartChoice::nextCheckState() {
    if (isChecked()) {
        turnOff(kOffNotice, false);
        return;
    }
    StateFileTasks::loadCurrentHotkey(this, [this](const QString& hotkey) { turnOn(hotkey); });
}

void LoginStartChoice::hotkeyStored(const QString& hotkey) {
    if (!isChecked()) {
        return;
    }
    // An entry that the listener would refuse at every login is no entry at all.
    if (hotkey.isEmpty() || refusalOf(hotkey)) {
        turnOff(kHotkeyGoneNotice, true);
        return;
    }
    if (const QString error = LoginStart::write(entryFor(listenerProgramPath(), hotkey));
        !error.isEmpty()) {
        openSnackBarAfterOthers(this, kNotWrittenNotice + error);
    }
    // Read back after a failed write too, so that the tooltip names the hotkey the entry really
    // holds.
    readEntry(Reading::Quiet);
}

void LoginStartChoice::turnOn(const QString& hotkey) {
    if (hotkey.isEmpty()) {
        openSimpleSnackBar(this, kNoHotkeyNotice);
        return;
    }
    if (const std::optional<QString> refusal = refusalOf(hotkey)) {
        openSimpleSnackBar(this, kRefusedNotice + *refusal);
        return;
    }
    const QString program = listenerProgramPath();
    if (!QFileInfo(program).isAbsolute()) {
        openSimpleSnackBar(
            this,
            kNotWrittenNotice + QStringLiteral("the program %1 was not found in %2.")
                                    .arg(program, native(QCoreApplication::applicationDirPath())));
        return;
    }
    const QString error = LoginStart::write(entryFor(program, hotkey));
    // Read before the notice is chosen: isChecked() below then tells what the system holds, and
    // success is announced only when the entry is recognised as this folder's.
    readEntry(Reading::Quiet);
    if (!error.isEmpty()) {
        openSimpleSnackBar(this, kNotWrittenNotice + error);
    } else if (isChecked()) {
        openSimpleSnackBar(this, kOnNotice.arg(hotkey));
    }
}

void LoginStartChoice::turnOff(const QString& notice, bool afterOthers) {
    const QString error = LoginStart::remove();
    // If the removal failed and the entry is still there, this keeps the switch on.
    readEntry(Reading::Quiet);
    const QString message = error.isEmpty() ? notice : kNotRemovedNotice + error;
    if (afterOthers) {
        openSnackBarAfterOthers(this, message);
    } else {
        openSimpleSnackBar(this, message);
    }
}

void LoginStartChoice::readEntry(Reading reading) {
    reason_.clear();
    QString error;
    const std::optional<LoginStartEntry> entry = LoginStart::read(error);
    if (!entry) {
        // Empty when there is simply no entry, so the tooltip then gives no reason.
        reason_ = error;
        showState(false, QString());
        return;
    }
    if (isThisFoldersListener(*entry)) {
        showState(true, entry->arguments.front());
        return;
    }
    // The entry starts something else. A missing program earns a notice at the first reading
    // alone, since the readings after a change pass Quiet; a program that exists, such as another
    // folder's listener, is only named in the tooltip.
    if (!QFileInfo::exists(entry->program)) {
        reason_ = kMovedNotice.arg(native(entry->program));
        if (reading == Reading::SayWhyOff) {
            openSnackBarAfterOthers(this, reason_);
        }
    } else {
        reason_ = QStringLiteral("Its entry starts %1 in %2.")
                      .arg(native(entry->program), native(entry->workingDirectory));
    }
    showState(false, QString());
}

void LoginStartChoice::showState(bool on, const QString& hotkey) {
    setChecked(on);
    QString tip = on ? QStringLiteral("Start at login: on, with %1").arg(hotkey)
                     : QStringLiteral("Start at login: off");
    if (!reason_.isEmpty()) {
        tip += u'\n' + reason_;
    }
    setToolTip(tip);
    setAccessibleDescription(tip);
}

}  // namespace zelvar::gui
