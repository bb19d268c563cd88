/*
 * Starts the program as a chain in which each step relies on the one before: the options settle
 * the working directory, the claim is taken on that directory, and only then is a window built. A
 * second start on the same folder asks the first window to come forward and ends. Preparation,
 * icon and content are merely requested here and run from the event loop, so the window can be on
 * screen before its content is added.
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

using namespace zelvar::gui;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZELVAR_VERSION));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral(
        "Type \u00df anywhere on the desktop with a keyboard shortcut of your own."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption userStateFolder(
        QStringLiteral("user-state-folder"),
        QStringLiteral("Keep the state in the user's own folder (%1), made on first start, "
                       "instead of in the working directory.")
            .arg(UserStateFolder::path()));
    options.addOption(userStateFolder);
    options.process(application);
    if (options.isSet(userStateFolder)) {
        QString error;
        // Must come before the claim, which is named after the working directory.
        if (!UserStateFolder::enter(&error)) {
            const QString message = QStringLiteral("Zelvar Hotkey could not start: %1.").arg(error);
            qCritical("%s", qUtf8Printable(message));
            QMessageBox::critical(nullptr, QStringLiteral("Zelvar Hotkey"), message);
            return 1;
        }
    }

    // The state folder is the working directory from here on.
    WindowClaim::Taken claimed = WindowClaim::take(QDir::currentPath());
    if (claimed.anotherWindowOpen) {
        std::cout << WindowClaim::kAlreadyOpenLine.toStdString() << std::endl;
        if (!claimed.problem.isEmpty()) {
            qWarning("Could not bring it forward: %s.", qUtf8Printable(claimed.problem));
        }
        // Handing over to the open window counts as success, even when it gave no answer.
        return 0;
    }
    // Without a claim the program still starts; only the single-window rule is lost.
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
    if (claimed.claim) {
        QObject::connect(claimed.claim.get(), &WindowClaim::comeForwardAsked, &window,
                         [&windowControl] { windowControl.showActivated(); });
    }
    // The taskbar's and the window switcher's picture of every window of the program: decoded
    // and scaled to its sizes once the first frame is on screen.
    afterFirstPaint(&window, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/iconNoBG.png")));
    });

    // The answer arrives through the event loop, while `content` and `windowControl` still live in
    // main. The hotkey is stored first, so that it is there when the content is constructed.
    StateFileTasks::loadCurrentHotkey(&window, [&](const QString& hotkey) {
        StateFileTasks::setStartupHotkey(hotkey);
        content->addWidget(new ZelvarHotkeyApp(windowControl, &window));
    });

    const int status = QApplication::exec();
    // A hotkey that was just recorded reaches its file before the program ends.
    StateFileTasks::waitForPendingWork();
    return status;
}
