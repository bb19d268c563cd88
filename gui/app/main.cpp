#include <QApplication>
#include <QIcon>
#include <QVBoxLayout>
#include <QWidget>

#include "app/QtScreenInfo.h"
#include "app/QtWindowControl.h"
#include "app/WindowPreparation.h"
#include "app/ZelvarHotkeyApp.h"
#include "common/AfterFirstPaint.h"
#include "common/StateFileTasks.h"

using namespace zelvar::gui;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);

    QWidget window;
    window.setObjectName(QStringLiteral("zelvarWindow"));
    auto* content = new QVBoxLayout(&window);
    content->setContentsMargins(0, 0, 0, 0);
    QtWindowControl windowControl(window);
    QtScreenInfo screens;

    startWindowPreparation(windowControl, screens);
    // The taskbar's and the window switcher's picture of every window of the program: decoded
    // and scaled to its sizes once the first frame is on screen.
    afterFirstPaint(&window, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/iconNoBG.png")));
    });

    StateFileTasks::loadCurrentHotkey(&window, [&](const QString& hotkey) {
        StateFileTasks::setStartupHotkey(hotkey);
        content->addWidget(new ZelvarHotkeyApp(windowControl, &window));
    });

    const int status = QApplication::exec();
    // A hotkey that was just recorded reaches its file before the program ends.
    StateFileTasks::waitForPendingWork();
    return status;
}
