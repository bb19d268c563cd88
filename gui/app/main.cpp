/*
 * Runs the program in one of two modes, chosen from the raw arguments before a Qt application
 * object exists. The start-at-login mode uses a bare QCoreApplication, runs the listener start and
 * ends with status 0 or 1. The window mode keeps a fixed order: options, state folder, claim on
 * that folder, window, hotkey file. The page is added by the callback of that file read, so the
 * window has none until exec() runs.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>
#include <iostream>

#include "app/QtScreenInfo.h"
#include "app/QtWindowControl.h"
#include "app/UserStateFolder.h"
#include "app/WindowClaim.h"
#include "app/WindowPreparation.h"
#include "app/ZelvarHotkeyApp.h"
#include "common/AfterFirstPaint.h"
#include "common/StateFileTasks.h"
#include "listener_control/ListenerAtLogin.h"

using namespace zelvar::gui;

namespace {

// Built before main() runs, so UserStateFolder::path() is called with no application object in
// existence.
const QCommandLineOption kUserStateFolder(
    QStringLiteral("user-state-folder"),
    QStringLiteral("Keep the state in the user's own folder (%1), made on first start, "
                   "instead of in the working directory.")
        .arg(UserStateFolder::path()));
const QCommandLineOption kListenerAtLogin(
    ListenerAtLogin::kOption,
    QStringLiteral("Start the listener of the start-at-login entry's folder with the hotkey "
                   "stored there, and end (what the entry runs at login). Opens no window."));

void readOptions(QCommandLineParser& options, const QCoreApplication& application) {
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVAR_VERSION));
    options.setApplicationDescription(QStringLiteral(
        "Type \u00df anywhere on the desktop with a keyboard shortcut of your own."));
    options.addHelpOption();
    options.addVersionOption();
    options.addOption(kUserStateFolder);
    options.addOption(kListenerAtLogin);
    // Ends the process itself for --help, --version or an unknown option, so the callers go on
    // only with options that parsed.
    options.process(application);
}

// Before anything of the window: at login there may be no display yet.
bool asksForListenerAtLogin(int argc, char* argv[]) {
    const QByteArray option = "--" + ListenerAtLogin::kOption.toLatin1();
    for (int index = 1; index < argc; ++index) {
        // Whole arguments are compared, so the option counts at any position after the program's
        // name, but not with a value attached.
        if (option == argv[index]) {
            return true;
        }
    }
    return false;
}

int startListenerAtLogin(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    readOptions(options, application);
    QString error;
    ListenerAtLogin::run(error);
    // The error text alone decides the status. It gets a full stop if it lacks one: "no entry" is
    // printed as "no entry.".
    if (!error.isEmpty()) {
        if (!error.endsWith(u'.')) {
            error += u'.';
        }
        qCritical("Zelvar Hotkey could not start the listener: %s", qUtf8Printable(error));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (asksForListenerAtLogin(argc, argv)) {
        return startListenerAtLogin(argc, argv);
    }
    QApplication application(argc, argv);
    QCommandLineParser options;
    readOptions(options, application);
    if (options.isSet(kUserStateFolder)) {
        QString error;
        if (!UserStateFolder::enter(&error)) {
            const QString message = QStringLiteral("Zelvar Hotkey could not start: %1.").arg(error);
            qCritical("%s", qUtf8Printable(message));
            QMessageBox::critical(nullptr, QStringLiteral("Zelvar Hotkey"), message);
            return 1;
        }
    }

    // The state folder is the working directory from here on.
    WindowClaim::Taken claimed = WindowClaim::take(QDir::currentPath());
    // Here a problem means that the other window could not be brought forward, and the status is
    // still 0; further down the same field warns that this start goes on unguarded.
    if (claimed.anotherWindowOpen) {
        std::cout << WindowClaim::kAlreadyOpenLine.toStdString() << std::endl;
        if (!claimed.problem.isEmpty()) {
            qWarning("Could not bring it forward: %s.", qUtf8Printable(claimed.problem));
        }
        return 0;
    }
    if (!claimed.problem.isEmpty()) {
        qWarning("A second start will open a second window: %s.", qUtf8Printable(claimed.problem));
    }

    QWidget window;
    window.setObjectName(QStringLiteral("zelvarWindow"));
    auto* content = new QVBoxLayout(&window);
    content->setContentsMargins(0, 0, 0, 0);
    QtWindowControl windowControl(window);
    QtScreenInfo screens;

    startWindowPreparation(windowControl, screens);
    // Tested because the start also goes on after a claim problem. The claim stays in `claimed`,
    // and so lives until main() returns.
    if (claimed.claim) {
        QObject::connect(claimed.claim.get(), &WindowClaim::comeForwardAsked, &window,
                         [&windowControl] { windowControl.showActivated(); });
    }
    // The taskbar's and the window switcher's picture of every window of the program: decoded
    // and scaled to its sizes once the first frame is on screen.
    afterFirstPaint(&window, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/iconNoBG.png")));
    });

    StateFileTasks::readHotkeyFile(
        &window, StateFileTasks::HotkeyPrinting::Quiet,
        [&](const StateFileTasks::HotkeyFileRead& read) {
            // Both values are stored before the page is made, because HotkeyRecorderField reads
            // startupHotkey() in its constructor. The captured references are valid here, since
            // main() is still inside exec().
            StateFileTasks::setStartupHotkey(read.text);
            StateFileTasks::setStartupHotkeyFileTooLong(read.tooLong);
            content->addWidget(new ZelvarHotkeyApp(windowControl, &window));
        });

    const int status = QApplication::exec();
    // A hotkey that was just recorded reaches its file before the program ends.
    StateFileTasks::waitForPendingWork();
    return status;
}
