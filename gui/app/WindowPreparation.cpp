#include "app/WindowPreparation.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/WindowCentring.h"
#include "app/WindowSettings.h"

namespace zelvar::gui {

void prepareWindow(WindowControl& window, const ScreenInfo& screens) {
    window.hideSystemTitleBar();
    if (window.isFullScreen()) {
        window.leaveFullScreen();
    }
    if (window.isMaximized()) {
        window.unmaximize();
    }
    if (window.isMinimized()) {
        window.restore();
    }
    window.setSize(kWindowSize);
    const QSize size = window.bounds().size();
    const DisplayArea primary = screens.primaryDisplay();
    const std::vector<DisplayArea> displays = screens.displays();
    window.setPosition(centredWindowPosition(displays, primary, screens.pointerPosition(), size));
    window.setBackgroundColour(kWindowBackground);
    window.setSkipTaskbar(false);
    QTimer::singleShot(0, QCoreApplication::instance(), [&window] { runReadyAction(window); });
}

void runReadyAction(WindowControl& window) {
    window.showActivated();
    window.focus();
    window.setSize(kWindowSize);
    window.setResizable(false);
    window.setTitle(kWindowTitle);
}

void startWindowPreparation(WindowControl& window, const ScreenInfo& screens) {
    // A Qt window is ready to be shown as soon as it exists; the event loop's first turn is
    // the earliest moment that does not hold up the rest of start-up.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [&window, &screens] { prepareWindow(window, screens); });
}

}  // namespace zelvar::gui
