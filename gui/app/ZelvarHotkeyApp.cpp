#include "app/ZelvarHotkeyApp.h"

#include <QApplication>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "app/HomePage.h"
#include "app/WindowSettings.h"
#include "common/NoticeHost.h"
#include "common/Theme.h"

namespace zelvar::gui {

namespace {

void applyTheme() {
    QApplication::setApplicationDisplayName(kWindowTitle);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // One look on every system: Fusion, with the program's page colour and blue accents. Where
    // Fusion is already the style (Linux without a desktop theme), it is not made twice.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            QApplication::setStyle(fusion);
        }
    }
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, theme::kPageBackground);
    palette.setColor(QPalette::WindowText, theme::kText);
    palette.setColor(QPalette::ButtonText, theme::kText);
    palette.setColor(QPalette::Highlight, theme::kPrimary);
    palette.setColor(QPalette::Link, theme::kPrimary);
    QApplication::setPalette(palette);
}

}  // namespace

ZelvarHotkeyApp::ZelvarHotkeyApp(WindowControl& window, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zelvarHotkeyApp"));
    applyTheme();
    notices_ = new NoticeHost(this);
    homePage_ = new HomePage(window, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(homePage_);
    notices_->raise();
}

}  // namespace zelvar::gui
