#include "app/HomePage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <iostream>

#include "hotkey/CurrentHotKey.h"
#include "app/DraggableAppBar.h"
#include "common/NoticeHost.h"
#include "app/ObscuredTextFieldSample.h"
#include "listener_control/RunHotkeyListenerButton.h"
#include "common/SimpleSnackBar.h"
#include "common/StateFileTasks.h"
#include "tutorial/TourSteps.h"
#include "tutorial/TutorialOverlay.h"
#include "tutorial/WhenLaidOut.h"
#include "app/WindowSettings.h"

namespace zelvar::gui {

namespace {
const QColor kPageBackground = QColor::fromRgba(0xFF222222);
}  // namespace

HomePage::HomePage(WindowControl& window, QWidget* parent)
    : QWidget(parent),
      appBar_(new DraggableAppBar(window, this)),
      hotkeyRowPlace_(new QWidget(this)),
      testField_(new ObscuredTextFieldSample(this)),
      floatingButtonPlace_(new QWidget(this)) {
    setObjectName(QStringLiteral("homePage"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kPageBackground);
    setPalette(colours);

    hotkeyRowPlace_->setObjectName(QStringLiteral("hotkeyRowPlace"));
    auto* hotkeyRowLayout = new QHBoxLayout(hotkeyRowPlace_);
    hotkeyRowLayout->setContentsMargins(0, 0, 0, 0);
    hotkeyRowLayout->addWidget(
        new CurrentHotKey(QStringLiteral("Current Hotkey"), hotkeyDisplayKey_, hotkeyRowPlace_));

    auto* hotkeyRow = new QHBoxLayout;
    hotkeyRow->setSpacing(0);
    hotkeyRow->addSpacing(10);
    hotkeyRow->addWidget(hotkeyRowPlace_, 0, Qt::AlignVCenter);
    hotkeyRow->addStretch(1);

    auto* testRow = new QHBoxLayout;
    testRow->setSpacing(0);
    testRow->addSpacing(15);
    testRow->addWidget(testField_, 0, Qt::AlignVCenter);
    testRow->addStretch(1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(appBar_);
    page->addSpacing(10);
    page->addLayout(hotkeyRow);
    page->addSpacing(10);
    page->addLayout(testRow);
    page->addStretch(1);

    floatingButtonPlace_->setObjectName(QStringLiteral("floatingButtonPlace"));
    floatingButtonPlace_->setFixedSize(kFloatingButtonSide, kFloatingButtonSide);
    auto* floatingLayout = new QHBoxLayout(floatingButtonPlace_);
    floatingLayout->setContentsMargins(0, 0, 0, 0);
    floatingLayout->addWidget(new RunHotkeyListenerButton(runButtonKey_, floatingButtonPlace_));
    floatingButtonPlace_->raise();

    testFieldKey_.attach(testField_);

    if (NoticeHost* notices = NoticeHost::of(this)) {
        connect(notices, &NoticeHost::coveredHeightChanged, this, [this](int height) {
            noticeHeight_ = height;
            placeFloatingButton();
        });
    }
    connect(appBar_, &DraggableAppBar::infoRequested, this, [this] {
        showTour(appBar_, tutorialItems_,
                 [] { std::cout << "Tutorial is complete!" << std::endl; });
    });

    // Nothing has the keyboard focus at first; the test field takes it when clicked.
    setFocus();

    initItems(tutorialItems_, hotkeyDisplayKey_, runButtonKey_, testFieldKey_);
    checkNewUser();
}

void HomePage::checkNewUser() {
    StateFileTasks::isNewUser(this, [this](bool isNew) {
        if (!isNew) {
            std::cout << "User is not new." << std::endl;
            return;
        }
        // The tour measures the controls, so it waits for the page's final layout.
        whenLaidOut(this, kWindowSize, [this] {
            showTour(this, tutorialItems_, [this] {
                StateFileTasks::setNewUser(this, [this](const QString& error) {
                    if (!error.isEmpty()) {
                        openSimpleSnackBar(this, kTourNotSavedNotice + error);
                    }
                });
            });
        });
    });
}

void HomePage::resizeEvent(QResizeEvent*) {
    placeFloatingButton();
}

void HomePage::placeFloatingButton() {
    floatingButtonPlace_->move(
        width() - kFloatingButtonMargin - kFloatingButtonSide,
        height() - kFloatingButtonMargin - kFloatingButtonSide - noticeHeight_);
}

}  // namespace zelvar::gui
