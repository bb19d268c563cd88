#pragma once

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "FakeWindowControl.h"
#include "app/HomePage.h"
#include "app/ZelvarHotkeyApp.h"
#include "common/NoticeHost.h"

namespace zelvar::gui::testing {

// The program's content in a 400 × 200 window of its own, with a fake window control.
struct AppUnderTest {
    FakeWindowControl windowControl;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ZelvarHotkeyApp* app = nullptr;

    AppUnderTest() {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        app = new ZelvarHotkeyApp(windowControl, window.get());
        layout->addWidget(app);
        window->setFixedSize(400, 200);
        window->show();
    }

    // Makes the window the active one, as a click on it would, and says whether it is. Qt is told
    // directly: under Wine, the system's own activation of a new window can take many seconds on
    // a busy machine, or not come at all.
    bool activate() const {
        QApplication::setActiveWindow(window.get());
        return window->isActiveWindow();
    }

    HomePage& page() const { return *app->homePage(); }
    NoticeHost& notices() const { return *app->notices(); }
    QImage picture() const { return window->grab().toImage(); }
    QRgb pixel(QPoint at) const { return picture().pixel(at); }
    // Where `widget` lies in the window.
    QRect placeOf(const QWidget* widget) const {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }
};

}  // namespace zelvar::gui::testing
