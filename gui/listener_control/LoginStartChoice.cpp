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
#include "listener_control/ListenerAtLogin.h"
#include "listener_control/LoginStartEntry.h"
#include "listener_control/ProgramLookup.h"

namespace zelvar::gui {

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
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
    afterFirstPaint(this,
                    [this] { readEntry(Reading::SayWhyOff, StateFileTasks::startupHotkey()); });
}

void LoginStartChoice::nextCheckState() {
    if (isChecked()) {
        turnOff(kOffNotice, false);
        return;
    }
    StateFileTasks::readHotkeyFile(this, StateFileTasks::HotkeyPrinting::Quiet,
                                   [this](const StateFileTasks::HotkeyFileRead& read) {
                                       if (read.tooLong) {
                                           openSimpleSnackBar(
                                               this, StateFileTasks::kHotkeyFileTooLongNotice);
                                           return;
                                       }
                                       turnOn(read.text);
                                   });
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
    // The entry starts whatever hotkey is stored at login: only the tip changes.
    showState(true, hotkey);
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
    const QString error = LoginStart::write(ListenerAtLogin::entryFor(QDir::currentPath()));
    readEntry(Reading::Quiet, hotkey);
    if (!error.isEmpty()) {
        openSimpleSnackBar(this, kNotWrittenNotice + error);
    } else if (isChecked()) {
        openSimpleSnackBar(this, kOnNotice.arg(hotkey));
    }
}

void LoginStartChoice::turnOff(const QString& notice, bool afterOthers) {
    const QString error = LoginStart::remove();
    readEntry(Reading::Quiet, QString());
    const QString message = error.isEmpty() ? notice : kNotRemovedNotice + error;
    if (afterOthers) {
        openSnackBarAfterOthers(this, message);
    } else {
        openSimpleSnackBar(this, message);
    }
}

void LoginStartChoice::readEntry(Reading reading, const QString& hotkey) {
    reason_.clear();
    QString error;
    const std::optional<LoginStartEntry> entry = LoginStart::read(error);
    if (!entry) {
        reason_ = error;
        showState(false, QString());
        return;
    }
    const QString folder = QDir::currentPath();
    if (ListenerAtLogin::isEntryOf(*entry, folder)) {
        showState(true, hotkey);
        return;
    }
    // An older program's entry held the hotkey itself, which launchers read differently: it
    // becomes this program's, which reads the stored one.
    if (ListenerAtLogin::isListenersOwnEntryOf(*entry, folder)) {
        if (const QString error = LoginStart::write(ListenerAtLogin::entryFor(folder));
            error.isEmpty()) {
            showState(true, hotkey);
            return;
        }
    }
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
    QString tip = !on                ? QStringLiteral("Start at login: off")
                  : hotkey.isEmpty() ? QStringLiteral("Start at login: on, with the stored hotkey")
                                     : QStringLiteral("Start at login: on, with %1").arg(hotkey);
    if (!reason_.isEmpty()) {
        tip += u'\n' + reason_;
    }
    setToolTip(tip);
    setAccessibleDescription(tip);
}

}  // namespace zelvar::gui
