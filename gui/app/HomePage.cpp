#include "app/HomePage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/DraggableAppBar.h"
#include "app/HotkeyTestField.h"
#include "app/WindowSettings.h"
#include "common/AfterFirstPaint.h"
#include "common/NoticeHost.h"
#include "common/StateFileTasks.h"
#include "common/Theme.h"
#include "hotkey/HotkeyRecorderField.h"
#include "hotkey/HotkeyRow.h"
#include "listener_control/LoginStartChoice.h"
#include "listener_control/RunHotkeyListenerButton.h"
#include "tutorial/HomePageTutorial.h"
#include "tutorial/TutorialOverlay.h"
#include "tutorial/WhenLaidOut.h"

namespace zelvar::gui {

HomePage::HomePage(WindowControl& window, QWidget* parent)
    : QWidget(parent),
      appBar_(new DraggableAppBar(window, this)),
      hotkeyRowPlace_(new QWidget(this)),
      testField_(new HotkeyTestField(this)),
      floatingButtonPlace_(new QWidget(this)) {
    setObjectName(QStringLiteral("homePage"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme::kPageBackground);
    setPalette(colours);

    hotkeyRowPlace_->setObjectName(QStringLiteral("hotkeyRowPlace"));
    auto* hotkeyRowLayout = new QHBoxLayout(hotkeyRowPlace_);
    hotkeyRowLayout->setContentsMargins(0, 0, 0, 0);
    auto* hotkeyRowWidget =
        new HotkeyRow(QStringLiteral("Current Hotkey"), hotkeyFieldTarget_, hotkeyRowPlace_);
    hotkeyRowLayout->addWidget(hotkeyRowWidget);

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
    // The place holds only the round button: its corners let clicks through to the page too.
    floatingButtonPlace_->setMask(
        RunHotkeyListenerButton::outlineWithin(floatingButtonPlace_->rect()));
    auto* floatingLayout = new QHBoxLayout(floatingButtonPlace_);
    floatingLayout->setContentsMargins(0, 0, 0, 0);
    auto* runButton = new RunHotkeyListenerButton(runButtonTarget_, floatingButtonPlace_);
    floatingLayout->addWidget(runButton);
    floatingButtonPlace_->raise();

    testFieldTarget_.attach(testField_);

    // Tab goes down the page and on through the title bar: the hotkey field, the test field, the
    // start/stop button, then info, minimise and close, and round again.
    tabOrder_ = {hotkeyRowWidget->display(), testField_->lineEdit(), runButton};
    tabOrder_.insert(tabOrder_.end(), appBar_->buttons().begin(), appBar_->buttons().end());
    // A hotkey stored while the listener starts at login is the one it starts with next time.
    connect(hotkeyRowWidget->display(), &HotkeyRecorderField::stored, appBar_->loginStart(),
            &LoginStartChoice::hotkeyStored);

    if (NoticeHost* notices = NoticeHost::of(this)) {
        // Right after a start the user tries the hotkey there, often while its notice shows.
        notices->keepReachable(testField_);
        connect(notices, &NoticeHost::coveredHeightChanged, this, [this](int height) {
            noticeHeight_ = height;
            placeFloatingButton();
        });
    }
    connect(appBar_, &DraggableAppBar::infoRequested, this, [this] {
        showTutorial(appBar_, tutorialSteps_,
                     [] { std::cout << "Tutorial is complete!" << std::endl; });
    });

    // Nothing has the keyboard focus at first; the test field takes it when clicked.
    setFocus();

    tutorialSteps_ = homePageTutorial(hotkeyFieldTarget_, runButtonTarget_, testFieldTarget_);
    checkNewUser();
    if (StateFileTasks::startupHotkeyFileTooLong()) {
        afterFirstPaint(this, [this] {
            openSnackBarAfterOthers(this, StateFileTasks::kHotkeyFileTooLongNotice);
        });
    }
}

void HomePage::checkNewUser() {
    StateFileTasks::isNewUser(this, [this](bool isNew) {
        if (!isNew) {
            std::cout << "User is not new." << std::endl;
            return;
        }
        // The tutorial measures the controls, so it waits for the page's final layout.
        whenLaidOut(this, kWindowSize, [this] {
            showTutorial(this, tutorialSteps_, [this] {
                StateFileTasks::setNewUser(this, [this](const QString& error) {
                    if (!error.isEmpty()) {
                        openSimpleSnackBar(this, kTutorialNotSavedNotice + error);
                    }
                });
            });
        });
    });
}

bool HomePage::focusNextPrevChild(bool next) {
    const auto at = std::find(tabOrder_.begin(), tabOrder_.end(), QApplication::focusWidget());
    if (at == tabOrder_.end() && QApplication::focusWidget() != this) {
        // Focus on something the page does not order, such as the tour's button.
        return QWidget::focusNextPrevChild(next);
    }
    const auto count = static_cast<std::ptrdiff_t>(tabOrder_.size());
    // From the page itself (nothing focused yet) Tab starts at the first, Shift+Tab at the last.
    std::ptrdiff_t index = at == tabOrder_.end() ? (next ? -1 : count) : at - tabOrder_.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        index = ((next ? index + 1 : index - 1) + count) % count;
        QWidget* candidate = tabOrder_[static_cast<std::size_t>(index)];
        if (candidate->isVisible() && candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void HomePage::resizeEvent(QResizeEvent*) {
    placeFloatingButton();
}

void HomePage::placeFloatingButton() {
    const int left = width() - kFloatingButtonMargin - kFloatingButtonSide;
    const int resting = height() - kFloatingButtonMargin - kFloatingButtonSide;
    int top = resting;
    int rowWidth = QWIDGETSIZE_MAX;
    const std::optional<QRect> field = hotkeyFieldTarget_.rectangle();
    if (noticeHeight_ > 0 && field) {
        // Right above the notice, its shadow the gap; but not up over the hotkey field, where
        // it would hide the end of the field's text just when the user reads it.
        const int noticeTop = height() - noticeHeight_;
        top = std::min(resting, noticeTop - kFloatingButtonSide);
        const int belowField = mapFrom(window(), field->bottomLeft()).y() + 1;
        const QRect square(0, 0, kFloatingButtonSide, kFloatingButtonSide);
        const int faceDepth =
            static_cast<int>(std::ceil(RunHotkeyListenerButton::faceWithin(square).bottom()));
        if (top < belowField && belowField + faceDepth <= noticeTop) {
            top = belowField;  // the notice covers no more than the shadow
        } else if (top < belowField) {
            // No room below the field (a notice of two or three lines): the button goes beside
            // it, and the field's room ends left of the button, a long hotkey shortened in the
            // middle as always, so that both stay readable and take their clicks.
            rowWidth = std::max(0, left - kFloatingButtonMargin - hotkeyRowPlace_->x());
            top = std::max(top, appBar_->geometry().bottom() + 1);
        }
    }
    if (hotkeyRowPlace_->maximumWidth() != rowWidth) {
        hotkeyRowPlace_->setMaximumWidth(rowWidth);
    }
    floatingButtonPlace_->move(left, top);
}

}  // namespace zelvar::gui
